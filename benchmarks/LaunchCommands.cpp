// The command lines of the whole-process benchmarks: see LaunchCommands.h.
#include "LaunchCommands.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Turns a benchmark's command line into argv and envp arrays, starts one command with its output
// on a pipe, and reduces collected times to a median. ParseCommands has to run first: Spawn hands
// a Command's arrays to posix_spawnp as they stand and relies on the closing null pointers added
// during parsing.
extern char** environ;

namespace Corvane2Bench {

std::vector<Command> ParseCommands(int argc, char** argv, int first, const char* tool)
{
    std::vector<Command> commands;
    for (int i = first; i < argc; ++i) {
        // The first word opens a command even without ":::", so "a X=1 prog Y=2" gives the name a,
        // the assignment X=1 and the arguments prog and Y=2. A ":::" at the very end is ignored.
        if (commands.empty() || std::strcmp(argv[i], ":::") == 0) {
            if (std::strcmp(argv[i], ":::") == 0) {
                ++i;
            }
            if (i >= argc) {
                break;
            }
            commands.push_back(Command{argv[i], {}, {}, {}, {}});
            continue;
        }
        if (commands.back().argv.empty() && std::strchr(argv[i], '=') != nullptr) {
            commands.back().assignments.push_back(argv[i]);
            continue;
        }
        commands.back().argv.push_back(argv[i]);
    }
    // Pointers into the assignment strings are taken only once the list is complete, because
    // growing it could move them. A copied Command would still point at the original's strings.
    for (Command& command : commands) {
        if (command.argv.empty()) {
            std::fprintf(stderr, "%s: %s has no command\n", tool, command.name.c_str());
            return {};
        }
        command.argv.push_back(nullptr);
        // The environment, with this command's assignments replacing variables of the same name.
        for (std::string& assignment : command.assignments) {
            command.envp.push_back(assignment.data());
        }
        for (char** e = environ; *e != nullptr; ++e) {
            bool replaced = false;
            for (const std::string& assignment : command.assignments) {
                // n counts the '=' as well, so A=1 compares "A=" and leaves AB=2 in place.
                const std::size_t n = assignment.find('=') + 1;
                replaced = replaced || std::strncmp(*e, assignment.c_str(), n) == 0;
            }
            if (!replaced) {
                command.envp.push_back(*e);
            }
        }
        command.envp.push_back(nullptr);
    }
    return commands;
}

long long Median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Needs at least one value. An even count averages the middle two in whole numbers: {1, 2, 4,
    // 9} gives 3.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool Spawn(const Command& command, const char* tool, pid_t& pid, int& stdoutFd, long long& start)
{
    int out[2];
    if (pipe(out) != 0) {
        std::fprintf(stderr, "%s: cannot make a pipe for %s\n", tool, command.argv[0]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    start = Now();
    const int spawned = posix_spawnp(&pid, command.argv[0], &actions, nullptr,
                                     const_cast<char* const*>(command.argv.data()),
                                     const_cast<char* const*>(command.envp.data()));
    posix_spawn_file_actions_destroy(&actions);
    // The parent's writing end has to go, or reading stdoutFd would not reach end of file when the
    // child exits.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        std::fprintf(stderr, "%s: cannot start %s\n", tool, command.argv[0]);
        return false;
    }
    stdoutFd = out[0];
    return true;
}

} // namespace Corvane2Bench
