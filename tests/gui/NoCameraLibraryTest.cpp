// The selection dialog in an install without the camera library: no camera can be listed, and
// the dialog shows the whole reason where the list would be, not only a status line cut short.
// This program does not link the camera library, and its layout does not hold it.
#include "GuiFixture.h"

#include <Corvane2/CameraSelectionDlg.h>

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
    // Below the list's column headers an empty list is plain; the reason is text drawn there,
    // wrapped over more than one line.
    const Rect body{Layout::kList.x + 8, Layout::kList.y + 24, Layout::kList.width - 16, 40};
    EXPECT_TRUE(WaitPainted(*window, body, 64, 10s)) << "no reason shown where the list would be";
    EXPECT_TRUE(ClickAt(*window, Layout::kCancel));
    ASSERT_TRUE(modal.WaitFor(10s));
    EXPECT_EQ(modal.Error(), "");
    EXPECT_FALSE(ok);
}

} // namespace
