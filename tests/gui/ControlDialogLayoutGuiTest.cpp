// The control dialog's layout at 96, 144 and 192 dpi (the X resource Xft.dpi, which the drawing
// library reads when the process first draws: one process per resolution, as CTest runs each case),
// and its keyboard: on every page, at its first size and at its minimum size, no text is cut, no
// control overlaps another or leaves its parent, and the window fits the screen; Tab reaches
// every control of a page.
#include "DialogProbe.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2Camera/SimulatedCameras.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace GuiTest;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;  // the test X server's screen

// Sets the X resource Xft.dpi on the root window, as a desktop's settings daemon does.
bool SetDpi(int dpi)
{
    const std::string command = "timeout 10 xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t" +
                                std::to_string(dpi) + "\n' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class ControlDialogLayout : public InXServer<testing::TestWithParam<int>> {
protected:
    void SetUp() override
    {
        InXServer::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(SetDpi(GetParam())) << "xprop could not set Xft.dpi";
        camera = Corvane2Camera::SimulatedCamera(0);
        camera->StopAcquisition();
        camera->Close();
        title = UniqueTitle();
        dialog = std::make_unique<Corvane2::CameraControlDlg>();
        dialog->SetTitle(title.c_str());
        dialog->Connect(camera);
        dialog->Show();
        window = FindWindow(title, 20s);
        ASSERT_TRUE(window) << "no window within 20 s";
        // Connected: the camera's values have filled the pages.
        ASSERT_TRUE(WaitUntil([&] {
            const std::optional<ControlState> start = Probe(title, "startButton");
            return start && start->enabled;
        }, 10s));
    }

    void TearDown() override
    {
        if (dialog) {
            dialog->Hide();
            dialog->Disconnect();
        }
    }

    Corvane2::CameraBase* camera = nullptr;
    std::string title;
    std::unique_ptr<Corvane2::CameraControlDlg> dialog;
    std::optional<Window> window;
};

TEST_P(ControlDialogLayout, NoTextIsCutAndNoControlOverlapsOnAnyPage)
{
    // Text and controls grow with the resolution: the buttons are as high as their text needs.
    const std::optional<ControlState> start = Probe(title, "startButton");
    ASSERT_TRUE(start);
    EXPECT_GE(start->screen.height, 24 * GetParam() / 96) << "the Start button did not grow at " << GetParam() << " dpi";
    EXPECT_LE(window->width, kScreenWidth);
    EXPECT_LE(window->height, kScreenHeight);
    EXPECT_EQ(LayoutProblems(title, false), "") << "at the first size, " << GetParam() << " dpi";
    EXPECT_EQ(LayoutProblems(title, true), "") << "at the minimum size, " << GetParam() << " dpi";
}

TEST_P(ControlDialogLayout, TabReachesEveryControlOfThePage)
{
    // The first page (Acquisition): its controls and the buttons below the pages.
    const std::set<std::string> wanted = {"startButton", "frameRateUpDown", "triggerMode",
                                          "closeButton", "fitButton"};
    std::set<std::string> reached;
    ASSERT_TRUE(ClickControl(title, "fitButton"));  // the pointer stays over the dialog
    for (int i = 0; i < 40 && reached.size() < wanted.size() + 8; ++i) {
        reached.insert(FocusedControl(title));
        ASSERT_EQ(std::system("timeout 10 xdotool key Tab >/dev/null 2>&1"), 0);
        std::this_thread::sleep_for(50ms);
    }
    std::string seen;
    for (const std::string& name : reached)
        seen += " " + name;
    for (const std::string& name : wanted)
        EXPECT_TRUE(reached.count(name)) << name << " is never reached by Tab; reached:" << seen;
}

INSTANTIATE_TEST_SUITE_P(Dpi, ControlDialogLayout, testing::Values(96, 144, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

} // namespace
