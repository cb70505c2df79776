// The command lines of the whole-process benchmarks (bench-launch, bench-paint): commands that
// take turns, each with its own environment assignments, and the median of their moments.
//
//   NAME [VAR=VALUE...] CMD [ARG...] [::: NAME [VAR=VALUE...] CMD [ARG...]]...
//
// VAR=VALUE before a command is set in that command's environment only, without a process of
// its own in between (env(1) would add its start-up to the command's time).
#pragma once

#include "BenchClock.h"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace Corvane2Bench {

struct Command {
    std::string name;
    std::vector<std::string> assignments;
    std::vector<char*> argv; // ends with nullptr
    std::vector<char*> envp; // the process's environment with the assignments over it; ends with nullptr
    std::map<std::string, std::vector<long long>> moments;
};

// Parses argv[first..argc) into commands. Prints "<tool>: NAME has no command" and returns an
// empty list when a name has no command after it. The pointers in argv and envp point into argv,
// the assignments and the process's environment, which must outlive the commands.
std::vector<Command> ParseCommands(int argc, char** argv, int first, const char* tool);

long long Median(std::vector<long long> values);

// Starts the command with its standard output on a pipe: gives the process, the pipe's reading
// end and the moment just before the spawn. Prints "<tool>: cannot start CMD" and returns false
// when it cannot.
bool Spawn(const Command& command, const char* tool, pid_t& pid, int& stdoutFd, long long& start);

} // namespace Corvane2Bench
