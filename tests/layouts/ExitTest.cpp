// The process ends while the runtime may still ask the library's resolver: nothing the resolver
// reads may have been destroyed by then. A crash report in the output fails a run whatever its
// exit status.
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using LayoutTest::HostRun;
using LayoutTest::RunHost;

const std::string kLibraryPath = std::string(CORVANE2_PROBE_LAYOUT) + "/libCorvane2GUI_v140.so";

// The C library fills freed memory with this byte: a read of anything destroyed then fails at
// once instead of finding stale contents that happen to look right.
const std::vector<std::string> kPoisonFreedMemory = {"MALLOC_PERTURB_=165"};

TEST(ExitTest, LastExitHandlerMakesAFailedLoad)
{
    const HostRun run = RunHost(CORVANE2_EXIT_HOST, {"at-exit", kLibraryPath}, CORVANE2_LAYOUTS_SCRATCH, {},
                                kPoisonFreedMemory);
    EXPECT_TRUE(run.Clean()) << run.output;
    EXPECT_NE(run.output.find("before exit: load failed cleanly"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("exit handler: load failed cleanly"), std::string::npos) << run.output;
}

TEST(ExitTest, ExitWhileAnotherThreadLoadsAssemblies)
{
    constexpr int kRuns = 20;
    int failed = 0;
    std::string firstFailure;
    for (int i = 0; i < kRuns; ++i) {
        const HostRun run = RunHost(CORVANE2_EXIT_HOST, {"race", kLibraryPath}, CORVANE2_LAYOUTS_SCRATCH, {},
                                    kPoisonFreedMemory);
        if (!run.Clean() || run.output.find("exiting after") == std::string::npos) {
            if (failed++ == 0) {
                firstFailure = "exit " + std::to_string(run.exitCode) + ", signal " +
                               std::to_string(run.signal) + ":\n" + run.output;
            }
        }
    }
    EXPECT_EQ(failed, 0) << "of " << kRuns << " runs; the first:\n" << firstFailure;
}

} // namespace
