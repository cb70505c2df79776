// A broken installation: the GUI companion is missing from the library's folder.
#include "HandleCounter.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/ManagedException.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

TEST(MissingCompanion, ConstructionFailsWithTheRuntimesLoadFailureAndLeavesNothing)
{
    const long handlesBefore = HandleCounter::Live();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Corvane2::CameraControlDlg dialog;
            FAIL() << "constructed without its companion";
        } catch (const Corvane2::ManagedException& e) {
            // The handler's own FileNotFoundException (from loading the absent file) is replaced
            // by the runtime's on this path; either way the requester learns which file is missing.
            EXPECT_EQ(e.typeName(), "System.IO.FileNotFoundException");
            EXPECT_THAT(e.message(), HasSubstr("Corv2CameraControl_v140"));
        }
        EXPECT_EQ(HandleCounter::Live(), handlesBefore);
    }
    EXPECT_THROW(Corvane2::CameraSelectionDlg{}, Corvane2::ManagedException);
    // Every construction registered the resolver, failed or not.
    EXPECT_GE(RuntimeTest::ResolveSubscriptionCount(), 3);
}

TEST(MissingCompanion, TheHandlerAnswersWithTheLoadFailureForTheMissingFile)
{
    EXPECT_THROW(Corvane2::CameraControlDlg{}, Corvane2::ManagedException);
    const std::vector<std::string> answers = RuntimeTest::AskHandlers("Corv2CameraControl_v140");
    ASSERT_FALSE(answers.empty());
    // Assembly.LoadFrom's own exception for the absent file (Mono's message is "Invalid Image").
    EXPECT_THAT(answers, testing::Each(testing::StartsWith("throws System.IO.FileNotFoundException")));
}

} // namespace
