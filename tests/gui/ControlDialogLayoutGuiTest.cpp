// The control dialog's layout at the test X server's resolution (this program runs once at each of
// 96, 144 and 192 dpi: tests/gui/CMakeLists.txt), and its keyboard: on every page, at its first size and at its minimum size, no text is cut, no
// control overlaps another or leaves its parent, the window fits the screen and the text is drawn
// at the screen's scale; Tab reaches every control of a page.
#include "DialogLayout.h"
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

class ControlDialogLayout : public InXServer<> {
protected:
    void SetUp() override
    {
        InXServer::SetUp();
        if (HasFatalFailure())
            return;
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

TEST_F(ControlDialogLayout, NoTextIsCutAndNoControlOverlapsOnAnyPage)
{
    // Text and controls grow with the resolution: the buttons are as high as their text needs.
    const std::optional<ControlState> start = Probe(title, "startButton");
    ASSERT_TRUE(start);
    EXPECT_GE(start->screen.height, 24 * ScreenDpi() / 96) << "the Start button did not grow at " << ScreenDpi() << " dpi";
    const ScreenSize screen = ServerScreenSize();
    ASSERT_GT(screen.width, 0) << "the X server's screen size cannot be read";
    EXPECT_LE(window->width, screen.width);
    EXPECT_LE(window->height, screen.height);
    // The text is drawn at the screen's scale: a caption's ink (the capital, the ascenders and the
    // access key's underline of "Frame rate") is 9 pixels tall at 96 dpi, 13 and 17 at 144 and 192.
    std::string error;
    const std::optional<DialogLayout> layout = ReadLayout(*window, &error);
    ASSERT_TRUE(layout) << error;
    const LaidOutControl* caption = layout->Find("frameRateCaption");
    ASSERT_NE(caption, nullptr);
    // Once the page has drawn itself (a window is mapped black).
    int ink = 0;
    WaitUntil([&] {
        const std::optional<Image> image =
            Capture(*window, caption->bounds.x, caption->bounds.y, caption->bounds.width, caption->bounds.height);
        ink = image ? InkHeight(*image) : 0;
        return ink > 0 && ink < caption->bounds.height;
    }, 5s);
    EXPECT_GE(ink, 8 * ScreenDpi() / 96) << "the captions' text is drawn too small at " << ScreenDpi() << " dpi";
    EXPECT_EQ(LayoutProblems(title, false), "") << "at the first size, " << ScreenDpi() << " dpi";
    EXPECT_EQ(LayoutProblems(title, true), "") << "at the minimum size, " << ScreenDpi() << " dpi";
    if (const char* shots = std::getenv("CORVANE2_GUI_SCREENSHOTS")) {
        // For people looking at the dialog: CORVANE2_GUI_SCREENSHOTS=<folder>.
        SaveScreenshot(*window, std::string(shots) + "/control-" + std::to_string(ScreenDpi()) + "dpi.png");
    }
}

TEST_F(ControlDialogLayout, TabReachesEveryControlOfThePage)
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

} // namespace
