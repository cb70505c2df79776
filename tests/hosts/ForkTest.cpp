// fork() after the runtime has started: a child that execs is a fresh process, and can use the
// library again from there. (A child that goes on using the runtime without exec is not
// supported: the runtime's threads are not in the child and its first collection hangs.)
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kChildVariable[] = "CORVANE2_FORK_TEST_CHILD";

int ForkAndExec(const char* program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& extraEnvironment)
{
    // Everything the child needs is built before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        envp.push_back(*e);
    }
    for (const std::string& variable : extraEnvironment) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        execve(program, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Fork, AChildThatExecsRunsNormally)
{
    RuntimeTest::Ready();
    Corvane2::CameraControlDlg dialog;
    dialog.Show();
    EXPECT_EQ(ForkAndExec("/bin/sh", {"-c", "exit 7"}, {}), 7);
}

TEST(Fork, AChildThatExecsCanUseTheLibraryInItsNewProcess)
{
    RuntimeTest::Ready();
    Corvane2::CameraControlDlg dialog;
    dialog.Show();
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    ASSERT_GT(length, 0);
    self.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(ForkAndExec(self.c_str(), {"--gtest_filter=ForkChild.*"},
                          {std::string(kChildVariable) + "=1"}),
              0);
    dialog.Hide();
}

// Runs only as the exec'd child of the test above.
TEST(ForkChild, UsesTheLibraryAndCollects)
{
    if (std::getenv(kChildVariable) == nullptr) {
        GTEST_SKIP() << "runs as the child of Fork.AChildThatExecsCanUseTheLibraryInItsNewProcess";
    }
    Corvane2::CameraControlDlg dialog;
    dialog.Show();
    EXPECT_TRUE(dialog.IsVisible());
    RuntimeTest::FullCollection();
}

} // namespace
