// The selection dialog in an install without the camera library: no camera can be listed, and
// the dialog shows the whole reason where the list would be, not only a status line cut short.
// This program does not link the camera library, and its layout does not hold it.
#include "GuiFixture.h"

#include <Corvane2/CameraSelectionDlg.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GuiTest;
namespace Layout = GuiTest::SelectionLayout;

class NoCameraLibrary : public InXServer<> {};

TEST_F(NoCameraLibrary, TheListAreaShowsTheReasonAndCancelStillAnswers)
{
    const std::string title = UniqueTitle();
    Corvane2::CameraSelectionDlg dialog;
    dialog.SetTitle(title.c_str());
    bool ok = true;
    unsigned int count = 0;
    BackgroundCall modal("CameraSelectionDlg::ShowModal", [&] { dialog.ShowModal(&ok, nullptr, &count); });
    const std::optional<Window> window = FindWindow(title, 20s);
    ASSERT_TRUE(window) << "no window \"" << title << "\" within 20 s";
    // The reason takes the list's place: text drawn there, wrapped over more than one line.
    std::string error;
    const std::optional<DialogLayout> layout = WaitLayout(*window, [](const DialogLayout& l) {
        return l.Find(Layout::kProblem) != nullptr && l.Find(Layout::kCancel) != nullptr;
    }, 10s, &error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->Find(Layout::kList), nullptr) << "the list is shown beside the reason";
    const LaidOutControl* problem = layout->Find(Layout::kProblem);
    EXPECT_THAT(problem->text, testing::StartsWith("The camera library is not available: "));
    const Rect body{problem->bounds.x + 8, problem->bounds.y + 8, problem->bounds.width - 16, 40};
    EXPECT_TRUE(WaitPainted(*window, body, 64, 10s)) << "no reason shown where the list would be";
    EXPECT_THAT(LayoutProblems(*layout), testing::IsEmpty());
    EXPECT_TRUE(ClickAt(*window, Layout::Centre(*layout, Layout::kCancel)));
    ASSERT_TRUE(modal.WaitFor(10s));
    EXPECT_EQ(modal.Error(), "");
    EXPECT_FALSE(ok);
}

} // namespace
