/*
 * Runs a program in a child process with a changed environment and working folder, gathers its
 * output through one pipe, and records how it ended. RunHost prepares the arguments and
 * environment, forks, reads the pipe to its end and only then collects the exit status.
 * CrashReported later searches the gathered text for known crash wording.
 */
#include "HostRunner.h"

#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

bool HostRun::CrashReported() const
{
    for (const char* marker : {"Native Crash Reporting", "Got a SIG", "Native stacktrace",
                               "Segmentation fault", "free(): ", "double free", "corrupted",
                               "Aborted", "terminate called", "SIGSEGV", "SIGABRT"}) {
        if (output.find(marker) != std::string::npos) {
            return true;
        }
    }
    return false;
}

namespace {

// Without a '=', find gives npos and substr returns the whole text, so "MONO_DEBUG" and
// "MONO_DEBUG=x" both yield "MONO_DEBUG".
std::string NameOf(const std::string& setting) { return setting.substr(0, setting.find('=')); }

// This process's environment with `changes` applied ("NAME=value" sets, "NAME" removes).
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string setting = *e;
        bool changed = false;
        for (const std::string& change : changes) {
            changed = changed || NameOf(change) == NameOf(setting);
        }
        if (!changed) {
            env.push_back(setting);
        }
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) {
            env.push_back(change);
        }
    }
    return env;
}

} // namespace

HostRun RunHost(const std::string& program, const std::vector<std::string>& args,
                const std::string& workDir, const std::vector<std::string>& environment)
{
    HostRun run;
    // Everything the child needs is built before fork: between fork and exec it only makes
    // async-signal-safe calls (the test process may have threads).
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> env = ChangedEnvironment(environment);
    std::vector<char*> envp;
    // These pointers refer into the strings of env, which must not change or go away before
    // execve.
    for (std::string& setting : env) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);

    int pipeFds[2];
    // The close-on-exec flag keeps the original descriptors out of the new program; the dup2
    // copies on stdout and stderr do not carry it and stay open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.output = "pipe failed";
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) {
            _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent's write end has to go, or read would never see end of file.
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        run.output = std::string("fork: ") + std::strerror(errno);
        return run;
    }
    // Reading comes before waitpid because a child that fills the pipe blocks until someone drains
    // it.
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    // Only one field is set: a child ended by SIGABRT keeps exitCode at -1, and one that exits
    // with 3 keeps signal at 0.
    if (waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            run.signal = WTERMSIG(status);
        }
    }
    return run;
}

} // namespace TestSupport
