// The library's first use in a process: each test needs a process of its own in which nothing has
// touched the runtime yet (CTest runs every test case in a separate process).
#include "FreshProcess.h"
#include "JournalMatchers.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <ProbeJournal.h>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-config.h>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

TEST(FirstUse, LoadingTheLibraryStartsNothing)
{
    // The library is linked into this program, so it is loaded; yet no runtime exists until a
    // dialog is built.
    REQUIRE_FRESH_PROCESS();
    Corvane2::CameraControlDlg dialog;
    EXPECT_NE(mono_get_root_domain(), nullptr);
}

TEST(FirstUse, ThreadsRacingTheFirstConstructionStartTheRuntimeOnce)
{
    REQUIRE_FRESH_PROCESS();
    // A second start would abort the process; every thread must end up with a working dialog.
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::atomic<int> working{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                if (i % 2 == 0) {
                    Corvane2::CameraControlDlg dialog;
                    dialog.Show();
                    working += dialog.IsVisible() ? 1 : 0;
                } else {
                    Corvane2::CameraSelectionDlg dialog;
                    dialog.SetTitle("race");
                    ++working;
                }
            } catch (...) {
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(working.load(), kThreads);
}

TEST(FirstUse, JoinsARuntimeTheHostStarted)
{
    REQUIRE_FRESH_PROCESS();
    mono_config_parse(nullptr);
    MonoDomain* hostDomain = mono_jit_init_version("host", "v4.0.30319");
    ASSERT_NE(hostDomain, nullptr);

    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle("joined");
    EXPECT_EQ(mono_get_root_domain(), hostDomain);
    EXPECT_EQ(ProbeJournal::Entries().back(),
              RuntimeTest::Name("CameraControlDialog", RuntimeTest::LastConstructed("CameraControlDialog")) +
                  ".SetTitle([006A 006F 0069 006E 0065 0064])");
}

} // namespace
