// The companion resolver in the real runtime, with the library and the probe companions staged in
// one folder and the test running from another (whose decoy companion files must never load).
#include "JournalMatchers.h"
#include "RuntimeTestSupport.h"

#include "platform/LibraryFolder.h"
#include "resolver/ResolveDecision.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

using testing::Each;
using testing::Eq;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class ResolverTest : public testing::Test {
protected:
    void SetUp() override { RuntimeTest::Ready(); }
    static std::string InLayout(const std::string& file) { return RuntimeTest::LayoutDir() + "/" + file; }
};

TEST_F(ResolverTest, CompanionsWereLoadedFromTheLibrarysFolder)
{
    Corvane2::CameraControlDlg dialog; // needs both companions
    dialog.Connect(nullptr);
    EXPECT_EQ(RuntimeTest::LocationOfLoaded("Corv2CameraControl_v140"), InLayout("Corv2CameraControl_v140.dll"));
    EXPECT_EQ(RuntimeTest::LocationOfLoaded("Corvane2Managed_v140"), InLayout("Corvane2Managed_v140.dll"));
}

TEST_F(ResolverTest, TheILHalfReferencesExactlyTheLibrarysList)
{
    EXPECT_THAT(RuntimeTest::ReferencesOf("Corvane2GUI_v140"),
                testing::ElementsAre(
                    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
                    "System, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
                    "Corv2CameraControl_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
                    "Corvane2Managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null"));
}

struct Request {
    const char* name;
    const char* requested;
    const char* answer; // file in the layout, "null", or "throws <type>" prefix
};
void PrintTo(const Request& c, std::ostream* os) { *os << c.name; }


class ResolverAnswers : public ResolverTest, public testing::WithParamInterface<Request> {};

TEST_P(ResolverAnswers, EverySubscribedHandlerAnswersAlike)
{
    Corvane2::CameraSelectionDlg dialog; // at least one subscription
    const std::vector<std::string> answers = RuntimeTest::AskHandlers(GetParam().requested);
    ASSERT_FALSE(answers.empty());
    const std::string expected = GetParam().answer;
    if (expected == "null" || expected.rfind("throws ", 0) == 0) {
        EXPECT_THAT(answers, Each(StartsWith(expected))) << testing::PrintToString(answers);
    } else {
        EXPECT_THAT(answers, Each(Eq(InLayout(expected))));
    }
}

const Request kRequests[] = {
    {"GuiCompanionFullName", "Corv2CameraControl_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
     "Corv2CameraControl_v140.dll"},
    {"CameraCompanionOtherVersion", "Corvane2Managed_v140, Version=9.8.7.6, Culture=neutral, PublicKeyToken=0123456789abcdef",
     "Corvane2Managed_v140.dll"},
    {"BareSimpleName", "Corvane2Managed_v140", "Corvane2Managed_v140.dll"},
    {"LetterCase", "corvane2managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null", "null"},
    {"SatelliteResources", "Corv2CameraControl_v140.resources, Version=2.13.3.61, Culture=de, PublicKeyToken=null", "null"},
    {"UnreferencedButInTheFolder", "Corvane2Unreferenced_v140, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", "null"},
    {"Unrelated", "System.Xml, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089", "null"},
    // References whose file is not in the folder: the load's own failure reaches the requester.
    {"ReferenceMissingFromTheFolder", "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
     "throws System.IO.FileNotFoundException"},
    {"SystemIsAReference", "System, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
     "throws System.IO.FileNotFoundException"},
};
INSTANTIATE_TEST_SUITE_P(Requests, ResolverAnswers, testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResolverTest, EachConstructionAddsOneSubscriptionThatOutlivesIt)
{
    const int before = RuntimeTest::ResolveSubscriptionCount();
    for (int i = 0; i < 3; ++i) {
        Corvane2::CameraControlDlg dialog;
    }
    EXPECT_EQ(RuntimeTest::ResolveSubscriptionCount(), before + 3);
    EXPECT_THAT(RuntimeTest::AskHandlers("Corvane2Managed_v140"), Each(Eq(InLayout("Corvane2Managed_v140.dll"))));
    EXPECT_THAT(RuntimeTest::AskHandlers("Corvane2Unreferenced_v140"), Each(Eq("null")));
}

TEST_F(ResolverTest, TheCurrentDirectoryIsNeverSearched)
{
    // The working folder holds decoys named like the companions; an unreferenced assembly that
    // exists only in the layout folder is not found either.
    Corvane2::CameraControlDlg dialog;
    dialog.Connect(nullptr);
    EXPECT_THAT(RuntimeTest::LocationOfLoaded("Corv2CameraControl_v140"), StartsWith(RuntimeTest::LayoutDir()));
    EXPECT_THAT(RuntimeTest::Load("Corvane2Unreferenced_v140"), StartsWith("throws System.IO.FileNotFoundException"));
    EXPECT_EQ(RuntimeTest::LocationOfLoaded("Corvane2Unreferenced_v140"), "");
}

// The library is in this process under its own file name: the resolver's decision with the real
// module functions answers with the library's folder.
TEST_F(ResolverTest, DecisionWithTheSystemsModuleFunctionsFindsTheLibrarysFolder)
{
    const std::u16string references[] = {
        u"Corv2CameraControl_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
        u"Corvane2Managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
    };
    const std::u16string_view views[] = {references[0], references[1]};
    const std::optional<std::u16string> folder = Corvane2_Platform::LibraryFolder();
    const auto candidate = AssemblyResolver::FindCandidatePath(
        u"Corvane2Managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null", views, folder);

    ASSERT_TRUE(candidate.has_value());
    EXPECT_EQ(std::string(candidate->begin(), candidate->end()), InLayout("Corvane2Managed_v140.dll"));
}

} // namespace
