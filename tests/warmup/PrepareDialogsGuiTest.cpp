// Corvane2::PrepareDialogs with the WinForms companions on a private X server: the first dialog
// built right after the call works (it waits for the warm-up's forms), a process exits cleanly at
// any stage of the warm-up (UI thread starting, forms being built), and without a display the
// warm-up fails quietly while the dialog after it reports the failure as always.
#include "HostOutput.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HostCase {
    const char* name;
    std::vector<std::string> args;
    const char* expected; // printed by the host on success
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class PrepareDialogsGui : public testing::TestWithParam<HostCase> {
protected:
    void SetUp() override
    {
        std::string error;
        if (GuiTest::StartXServer(&error).empty()) {
            GTEST_FAIL() << "no X server: " << error;
        }
    }
};

TEST_P(PrepareDialogsGui, TheHostEndsAsExpected)
{
    const HostCase& c = GetParam();
    // Several runs: the stage the warm-up has reached at a given moment varies from run to run
    // (an exit under a running warm-up crashed about once in fifty runs before exit waited).
    for (int run = 0; run < 5; ++run) {
        const TestSupport::HostRun ending = TestSupport::RunHost(CORVANE2_PREPARE_HOST, c.args);
        EXPECT_EQ(ending.signal, 0) << "signal " << ending.signal << "\n" << ending.output;
        EXPECT_EQ(ending.exitCode, 0) << ending.output;
        EXPECT_NE(ending.output.find(c.expected), std::string::npos) << ending.output;
        EXPECT_FALSE(WarmupTest::ShowsCrash(ending.output)) << ending.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, PrepareDialogsGui,
    testing::Values(
        HostCase{"FirstDialogAtOnce", {"first-dialog"}, "control dialog shown: yes"},
        HostCase{"NoDisplay", {"no-display"}, "No display available"},
        HostCase{"ExitAtOnce", {"exit", "0"}, "exiting"},
        HostCase{"ExitAfter30ms", {"exit", "30000"}, "exiting"},
        HostCase{"ExitAfter100ms", {"exit", "100000"}, "exiting"},
        HostCase{"ExitAfter200ms", {"exit", "200000"}, "exiting"},
        HostCase{"ExitAfter350ms", {"exit", "350000"}, "exiting"},
        HostCase{"ExitAfter700ms", {"exit", "700000"}, "exiting"}),
    [](const testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

} // namespace
