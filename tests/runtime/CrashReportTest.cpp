// How an application ends when the library has started the runtime in it and then the
// application itself fails (an uncaught C++ exception): as it would without the library, with no
// debugger started and no files left in its working directory, unless the process configures the
// runtime's crash handling itself (MONO_DEBUG), which then holds.
//
// The host program runs in a child process from a fresh folder; by design the child may run
// without MONO_DEBUG=no-gdb-backtrace, which is what is under test.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Ending {
    bool signalled = false;
    int signal = 0;
    int status = 0;
    std::string output; // stdout and stderr together
    std::vector<std::string> filesLeft;
};

// Runs the host with argument `mode` in a new empty folder, with MONO_DEBUG removed from the
// environment or set to `monoDebug`.
Ending RunHost(const char* mode, const char* monoDebug)
{
    char folder[] = "/tmp/corvane2-crash-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return {};
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "MONO_DEBUG=", 11) != 0) {
            env.emplace_back(*e);
        }
    }
    if (monoDebug != nullptr) {
        env.push_back(std::string("MONO_DEBUG=") + monoDebug);
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(folder) != 0) {
            _exit(120);
        }
        char* const argv[] = {const_cast<char*>(CORVANE2_UNCAUGHT_HOST), const_cast<char*>(mode),
                              nullptr};
        execve(CORVANE2_UNCAUGHT_HOST, argv, envp.data());
        _exit(121);
    }
    close(pipeFds[1]);
    Ending ending;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        ending.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ending.signalled = WIFSIGNALED(status);
    ending.signal = ending.signalled ? WTERMSIG(status) : 0;
    ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                ending.filesLeft.push_back(name);
                unlink((std::string(folder) + "/" + name).c_str());
            }
        }
        closedir(dir);
    }
    rmdir(folder);
    return ending;
}

TEST(CrashReport, WithoutTheLibraryAnUncaughtExceptionAborts)
{
    const Ending reference = RunHost("plain", nullptr);
    EXPECT_TRUE(reference.signalled);
    EXPECT_EQ(reference.signal, SIGABRT);
}

struct CrashCase {
    const char* name;
    const char* monoDebug; // MONO_DEBUG for the child; null: not set
    bool reportExpected;   // the runtime's native-crash report on stderr
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class CrashReportTest : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashReportTest, TheProcessEndsAsWithoutTheLibraryAndLeavesNoFiles)
{
    const CrashCase& c = GetParam();
    const Ending ending = RunHost("dialog", c.monoDebug);
    ASSERT_NE(ending.output.find("dialog built"), std::string::npos) << ending.output;
    EXPECT_NE(ending.output.find("an application error nobody catches"), std::string::npos)
        << ending.output;
    EXPECT_TRUE(ending.signalled) << "exit status " << ending.status << "\n" << ending.output;
    EXPECT_EQ(ending.signal, SIGABRT) << ending.output;
    EXPECT_TRUE(ending.filesLeft.empty()) << ending.filesLeft.front();
    // A debugger attached by the runtime prints its thread list.
    EXPECT_EQ(ending.output.find("External Debugger Dump"), std::string::npos) << ending.output;
    EXPECT_EQ(ending.output.find("Native Crash Reporting") != std::string::npos, c.reportExpected)
        << ending.output;
}

INSTANTIATE_TEST_SUITE_P(Hosts, CrashReportTest,
    testing::Values(
        // The library started the runtime: no report, no debugger, no files.
        CrashCase{"LibraryDefaults", nullptr, false},
        // The process asks for the runtime's own handling: the report comes back (and with this
        // option, no debugger and no files).
        CrashCase{"ReportAskedFor", "no-gdb-backtrace", true}),
    [](const testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

} // namespace
