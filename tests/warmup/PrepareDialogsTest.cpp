// Corvane2::PrepareDialogs with the probe companions: the warm-up starts the runtime and loads
// the companions without any dialog, dialogs built during it or after it work, calls from many
// threads at once are one warm-up, and a process may exit at any moment of it. Each test case
// needs a process of its own in which the runtime has not been started (CTest runs them so).
#include "DialogRace.h"
#include "FreshProcess.h"
#include "HostOutput.h"

#include <Corvane2/Corvane2GUI.h>

#include <mono/metadata/appdomain.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Whether the runtime has mapped a file of this name (the runtime maps each assembly it loads).
bool Mapped(const std::string& fileName)
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("/" + fileName + "\n") != std::string::npos;
}

bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(PrepareDialogs, StartsTheRuntimeAndLoadsTheCompanionsWithoutADialog)
{
    REQUIRE_FRESH_PROCESS();
    ASSERT_FALSE(Mapped("Corv2CameraControl_v140.dll"));
    Corvane2::PrepareDialogs();
    EXPECT_TRUE(WaitFor([] {
        return mono_get_root_domain() != nullptr && Mapped("Corv2CameraControl_v140.dll") &&
               Mapped("Corvane2Managed_v140.dll");
    }));
    // A dialog afterwards is an ordinary one.
    Corvane2::CameraControlDlg dialog;
    dialog.Show();
    EXPECT_TRUE(dialog.IsVisible());
}

TEST(PrepareDialogs, DialogsBuiltWhileItRunsAndCallsFromManyThreadsAllWork)
{
    REQUIRE_FRESH_PROCESS();
    // Half the threads warm up and build a dialog at once, the other half only build one: every
    // dialog must work, whatever stage the warm-up is at.
    constexpr int kThreads = 8;
    const int working = RuntimeTest::WorkingFromThreadsAtOnce(kThreads, [](int i) {
        if (i % 2 == 0) {
            Corvane2::PrepareDialogs();
        }
        const bool works = i % 4 < 2 ? RuntimeTest::ShowsAControlDialog()
                                     : RuntimeTest::MakesASelectionDialog("warm-up race");
        Corvane2::PrepareDialogs();
        return works;
    });
    EXPECT_EQ(working, kThreads);
}

TEST(PrepareDialogs, AfterTheFirstDialogItChangesNothing)
{
    REQUIRE_FRESH_PROCESS();
    {
        Corvane2::CameraSelectionDlg first;
        first.SetTitle("first");
    }
    Corvane2::PrepareDialogs();
    Corvane2::PrepareDialogs();
    Corvane2::CameraControlDlg dialog;
    dialog.Show();
    EXPECT_TRUE(dialog.IsVisible());
}

// --- The process exits while the warm-up is at any stage.
struct ExitCase {
    const char* name;
    long microseconds; // from the call to the return from main
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class PrepareDialogsExit : public testing::TestWithParam<ExitCase> {};

TEST_P(PrepareDialogsExit, TheProcessExitsCleanly)
{
    // Several runs: the stage the warm-up has reached at a given delay varies from run to run.
    for (int run = 0; run < 3; ++run) {
        const TestSupport::HostRun ending = TestSupport::RunHost(
            CORVANE2_PREPARE_HOST, {"exit", std::to_string(GetParam().microseconds)});
        EXPECT_EQ(ending.signal, 0) << "signal " << ending.signal << "\n" << ending.output;
        EXPECT_EQ(ending.exitCode, 0) << ending.output;
        EXPECT_NE(ending.output.find("exiting"), std::string::npos) << ending.output;
        EXPECT_FALSE(WarmupTest::ShowsCrash(ending.output)) << ending.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, PrepareDialogsExit,
    testing::Values(ExitCase{"AtOnce", 0}, ExitCase{"After100us", 100}, ExitCase{"After1ms", 1000},
                    ExitCase{"After5ms", 5000}, ExitCase{"After20ms", 20000},
                    ExitCase{"After50ms", 50000}, ExitCase{"After150ms", 150000},
                    ExitCase{"After400ms", 400000}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

} // namespace
