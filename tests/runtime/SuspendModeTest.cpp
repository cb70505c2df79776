// The thread-suspend mode of a runtime the library starts: preemptive, unless the process chose
// one through MONO_THREADS_SUSPEND, which the library never overrides. Either way the environment
// is left as the host made it. CTest runs this with the variable unset and again set to "hybrid".
#include <Corvane2/CameraControlDlg.h>

#include <mono/jit/jit.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::string> SuspendModeVariable()
{
    const char* value = std::getenv("MONO_THREADS_SUSPEND");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(SuspendMode, StartingTheRuntimeLeavesTheEnvironmentAsTheHostMadeIt)
{
    if (mono_get_root_domain() != nullptr) {
        GTEST_SKIP() << "needs a process in which the runtime has not been started yet";
    }
    const std::optional<std::string> before = SuspendModeVariable();
    Corvane2::CameraControlDlg dialog; // starts the runtime
    dialog.Show();
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_EQ(SuspendModeVariable(), before);
}

} // namespace
