// The library's first use in a process: each test needs a process of its own in which nothing has
// touched the runtime yet (CTest runs every test case in a separate process).
#include "DialogRace.h"
#include "FreshProcess.h"
#include "JournalMatchers.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <ProbeJournal.h>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-config.h>

#include <gtest/gtest.h>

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
    const int working = RuntimeTest::WorkingFromThreadsAtOnce(kThreads, [](int i) {
        return i % 2 == 0 ? RuntimeTest::ShowsAControlDialog()
                          : RuntimeTest::MakesASelectionDialog("race");
    });
    EXPECT_EQ(working, kThreads);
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
