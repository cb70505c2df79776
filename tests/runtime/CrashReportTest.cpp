// How an application ends when the library has started the runtime in it and then the
// application itself fails (an uncaught C++ exception): as it would without the library, with no
// debugger started and no files left in its working directory, unless the process configures the
// runtime's crash handling itself (MONO_DEBUG), which then holds.
//
// The host program runs in a child process from a fresh folder; by design the child may run
// without MONO_DEBUG=no-gdb-backtrace, which is what is under test.
#include <HostRunner.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Ending : TestSupport::HostRun {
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
    Ending ending;
    static_cast<TestSupport::HostRun&>(ending) = TestSupport::RunHost(
        CORVANE2_UNCAUGHT_HOST, {mode}, folder,
        {monoDebug != nullptr ? std::string("MONO_DEBUG=") + monoDebug : std::string("MONO_DEBUG")});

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
    EXPECT_NE(reference.signal, 0);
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
    EXPECT_NE(ending.signal, 0) << "exit status " << ending.exitCode << "\n" << ending.output;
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
