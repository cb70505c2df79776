// The command lines of the whole-process benchmarks: see LaunchCommands.h.
#include "LaunchCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace Corvane2Bench {

std::vector<Command> ParseCommands(int argc, char** argv, int first, const char* tool)
{
    std::vector<Command> commands;
    for (int i = first; i < argc; ++i) {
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
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace Corvane2Bench
