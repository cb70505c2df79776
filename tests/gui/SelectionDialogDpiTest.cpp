// The selection dialog at the test X server's resolution (this program runs once at each of 96,
// 144 and 192 dpi: tests/gui/CMakeLists.txt): with simulated cameras and a fake GigE Vision camera
// listed, every control lies inside the dialog, no two overlap, none is smaller than its text, no
// list column is narrower than its header or cells, and the text is drawn at the screen's scale.
#include "../camera/FakeCameras.h"
#include "DialogLayout.h"
#include "GuiFixture.h"

#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2Camera/Cameras.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace GuiTest;

class SelectionDialogDpi : public InXServer<> {};

TEST_F(SelectionDialogDpi, ScalesWithNoTextCutAndNoControlsOverlapping)
{
    ASSERT_EQ(Corvane2Test::PrivateNetworkProblem(), "") << "runs through tools/private-network only";
    Corvane2Test::FakeCamera fake("127.0.0.2", "C2-DPI-A");
    ASSERT_TRUE(fake.Start());
    Corvane2Camera::ListSimulatedCameras();
    const std::string title = UniqueTitle();
    Corvane2::CameraSelectionDlg dialog;
    dialog.SetTitle(title.c_str());
    bool ok = false;
    unsigned int count = 0;
    BackgroundCall modal("CameraSelectionDlg::ShowModal", [&] { dialog.ShowModal(&ok, nullptr, &count); });
    const std::optional<Window> window = FindWindow(title, 20s);
    ASSERT_TRUE(window) << "no window within 20 s";

    // Once the dialog's own search has listed the fake camera beside the simulated ones.
    std::string error;
    const std::optional<DialogLayout> layout = WaitLayout(*window, [](const DialogLayout& l) {
        for (const ListCell& cell : l.cells)
            if (cell.text == "C2-DPI-A")
                return l.Find("refreshButton") != nullptr;
        return false;
    }, 15s, &error);
    ASSERT_TRUE(layout) << error;
    EXPECT_THAT(LayoutProblems(*layout), testing::IsEmpty()) << "at " << ScreenDpi() << " dpi";
    if (const char* shots = std::getenv("CORVANE2_GUI_SCREENSHOTS")) {
        // For people looking at the dialog: CORVANE2_GUI_SCREENSHOTS=<folder>.
        SaveScreenshot(*window, std::string(shots) + "/selection-" + std::to_string(ScreenDpi()) + "dpi.png");
    }

    // The text is drawn at the screen's scale: the prompt's capitals and ascenders are 8 pixels
    // tall at 96 dpi.
    const LaidOutControl* prompt = layout->Find("prompt");
    ASSERT_NE(prompt, nullptr);
    const std::optional<Image> ink =
        Capture(*window, prompt->bounds.x, prompt->bounds.y, prompt->bounds.width, prompt->bounds.height);
    ASSERT_TRUE(ink);
    EXPECT_GE(InkHeight(*ink), 7 * ScreenDpi() / 96) << "the prompt's text is drawn too small";

    const auto [x, y] = layout->Centre("cancelButton");
    EXPECT_TRUE(ClickAt(*window, x, y));
    EXPECT_TRUE(modal.WaitFor(10s)) << "Cancel did not end the dialog";
}

} // namespace
