// Runs prepare_dialogs_host in a child process and collects how it ended.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace WarmupTest {

// A status of -1 means there was no normal exit, and signal stays 0 unless a signal killed the
// child. A failed pipe call returns these defaults.
struct Ending {
    bool signalled = false;
    int signal = 0;
    int status = -1;
    std::string output; // stdout and stderr together
};

inline Ending RunHost(const char* host, const std::vector<std::string>& args)
{
    // execv wants non-const pointers but does not write through them; they borrow from host and
    // args, so both must outlive the call.
    std::vector<char*> argv{const_cast<char*>(host)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(host, argv.data());
        // Reached only when execv fails, so the caller sees status 121. _exit skips the exit
        // handlers and stdio buffers copied from the parent.
        _exit(121);
    }
    // While the parent holds a write end, read never reports end of file and the loop below would
    // hang.
    close(fds[1]);
    Ending ending;
    char buffer[4096];
    // Drain before waiting: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        ending.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ending.signalled = WIFSIGNALED(status);
    ending.signal = ending.signalled ? WTERMSIG(status) : 0;
    // Exit code 3 gives status 3 and signal 0; death by SIGKILL gives signal 9 and status -1.
    ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ending;
}

/// Whether the output shows a crash the runtime reported (its own handlers print these).
inline bool ShowsCrash(const std::string& output)
{
    // One case-sensitive match anywhere is enough; empty output gives false.
    return output.find("Native Crash") != std::string::npos ||
           output.find("Got a SIG") != std::string::npos ||
           output.find("mono_crash") != std::string::npos ||
           output.find("Stacktrace") != std::string::npos;
}

} // namespace WarmupTest
