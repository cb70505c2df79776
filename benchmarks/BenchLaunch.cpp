// bench-launch: times whole processes. Runs each command RUNS times, the commands taking turns
// (so that drift on a noisy machine hits them alike), and prints for each command and each moment
// the median over its runs, in ns since the moment the process was spawned:
//
//   bench-launch RUNS NAME [VAR=VALUE...] CMD [ARG...] [::: NAME [VAR=VALUE...] CMD [ARG...]]...
//   -> NAME:<moment> TAB <median ns>      (moments: the lines "<moment> <CLOCK_MONOTONIC ns>"
//                                          the program printed, and "exit")
//
// VAR=VALUE before a command is set in that command's environment only, without a process of
// its own in between (env(1) would add its start-up to the command's time).
//
// A run that fails (non-zero exit, no "ready" line) makes the whole launch fail.
#include "LaunchCommands.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using Corvane2Bench::Command;
using Corvane2Bench::Median;
using Corvane2Bench::Now;
using Corvane2Bench::ParseCommands;
using Corvane2Bench::Spawn;

namespace {

bool RunOnce(Command& command)
{
    pid_t pid = 0;
    int output = -1;
    long long start = 0;
    if (!Spawn(command, "bench-launch", pid, output, start)) {
        return false;
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(output, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(output);
    int status = 0;
    waitpid(pid, &status, 0);
    const long long end = Now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench-launch: %s failed (status %d)\n%s", command.name.c_str(), status, text.c_str());
        return false;
    }
    std::istringstream lines(text);
    std::string moment;
    long long when = 0;
    bool ready = false;
    std::map<std::string, long long> seen;
    while (lines >> moment >> when) {
        if (when != 0) {
            if (when < start || when > end) {
                std::fprintf(stderr, "bench-launch: %s reported %s outside its own lifetime\n",
                             command.name.c_str(), moment.c_str());
                return false;
            }
            seen[moment] = when - start;
        }
        ready = ready || moment == "ready";
    }
    if (!ready) {
        std::fprintf(stderr, "bench-launch: %s printed no ready line\n%s", command.name.c_str(), text.c_str());
        return false;
    }
    seen["exit"] = end - start;
    for (const auto& [name, value] : seen) {
        command.moments[name].push_back(value);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench-launch RUNS NAME CMD [ARG...] [::: NAME CMD [ARG...]]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Command> commands = ParseCommands(argc, argv, 2, "bench-launch");
    if (commands.empty()) {
        return 2;
    }
    // One untimed round first: file caches and the like.
    for (Command& command : commands) {
        if (!RunOnce(command)) {
            return 1;
        }
        command.moments.clear();
    }
    for (int r = 0; r < runs; ++r) {
        for (Command& command : commands) {
            if (!RunOnce(command)) {
                return 1;
            }
        }
    }
    for (const Command& command : commands) {
        for (const auto& [moment, values] : command.moments) {
            std::printf("%s:%s\t%lld\tns\n", command.name.c_str(), moment.c_str(), Median(values));
        }
    }
    return 0;
}
