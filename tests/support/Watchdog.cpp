#include "Watchdog.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace RuntimeTest {
namespace {

// Every thread's stack through gdb, printed on standard error; says so when gdb cannot be run.
// The runtime's suspend signals pass, so that attaching does not stop on them.
void PrintEveryStack()
{
    // Under the Yama security module only a declared tracer may attach to this process.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(getpid());
    // One option and its value a row.
    // clang-format off
    const char* const args[] = {"gdb", "-nx", "-batch", "-p", pid.c_str(),
                                "-ex", "set pagination off",
                                "-ex", "handle SIG35 SIG36 SIG37 SIGPWR SIGXCPU nostop noprint pass",
                                "-ex", "info threads",
                                "-ex", "thread apply all bt",
                                nullptr};
    // clang-format on
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t gdb = 0;
    const int failed = posix_spawnp(&gdb, "gdb", &actions, nullptr, const_cast<char* const*>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "no stacks: gdb cannot be run (%s)\n", std::strerror(failed));
        return;
    }
    int status = 0;
    while (waitpid(gdb, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "gdb ended with status %d: the stacks above may be incomplete\n", status);
    }
}

} // namespace

Watchdog::Watchdog(std::string what, std::chrono::seconds limit, std::function<std::string()> state)
    : what_(std::move(what)), limit_(limit), state_(std::move(state))
{
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        if (!finished_.wait_for(lock, limit_, [this] { return done_; })) {
            Expire();
        }
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_all();
    thread_.join();
}

void Watchdog::Expire() const
{
    std::fprintf(stderr, "\nWATCHDOG: %s has not finished within %lld s: %s\nEvery thread's stack:\n", what_.c_str(),
                 static_cast<long long>(limit_.count()), state_().c_str());
    std::fflush(stderr);
    PrintEveryStack();
    std::fprintf(stderr, "WATCHDOG: %s hangs; aborting\n", what_.c_str());
    std::fflush(stderr);
    // The default action, whatever handler the runtime left: the process ends with SIGABRT.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace RuntimeTest
