// The thread contract: the dialogs run on the companions' UI thread and call the camera from
// there, so a camera is used from two threads at once when the application keeps using it while
// the dialog acquires. Here the application's thread drives camera 1 (grabs frames, reads the
// frame count, changes the gain and reads it back) while the shown dialog acquires from the same
// camera and paints its preview; every result is checked.
#include "DialogProbe.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/ManagedException.h>
#include <Corvane2Camera/SimulatedCameras.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Corvane2::CameraStatus;
using namespace GuiTest;

class ThreadContract : public InXServer<> {
protected:
    void TearDown() override
    {
        if (dialog) {
            dialog->Hide();
            dialog->Disconnect();
        }
        if (camera != nullptr) {
            camera->StopAcquisition();
            camera->Close();
            camera->SetGain(0.0);
        }
    }

    Corvane2::CameraBase* camera = nullptr;
    std::unique_ptr<Corvane2::CameraControlDlg> dialog;
};

TEST_F(ThreadContract, TheApplicationDrivesTheCameraWhileTheDialogAcquires)
{
    camera = Corvane2Camera::SimulatedCamera(1);
    camera->StopAcquisition();
    camera->Close();
    const std::string title = UniqueTitle();
    dialog = std::make_unique<Corvane2::CameraControlDlg>();
    dialog->SetTitle(title.c_str());
    dialog->Connect(camera); // opens it
    dialog->Show();
    const std::optional<Window> window = FindWindow(title, 20s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitUntil([&] {
        const std::optional<ControlState> start = Probe(title, "startButton");
        return start && start->enabled;
    }, 10s));
    std::this_thread::sleep_for(500ms); // the focus settles, as for a user
    ASSERT_TRUE(ClickControl(title, "startButton"));
    ASSERT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s));

    const std::size_t payload = camera->GetPayloadSize();
    ASSERT_GT(payload, 0u);
    std::vector<std::uint8_t> frame(payload);
    std::uint64_t lastCount = camera->GetFrameCount();
    int grabs = 0, gainChanges = 0;
    const double gainMax = camera->GetGainMax();
    const auto end = Clock::now() + 2s;
    for (int i = 0; Clock::now() < end; ++i) {
        ASSERT_TRUE(camera->IsAcquiring()) << "round " << i;
        ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 1000), CameraStatus::Ok) << "round " << i;
        ++grabs;
        const std::uint64_t count = camera->GetFrameCount();
        ASSERT_GE(count, lastCount) << "the frame count went back in round " << i;
        lastCount = count;
        const double gain = (i % 2 == 0) ? gainMax / 4 : 0.0;
        ASSERT_EQ(camera->SetGain(gain), CameraStatus::Ok) << "round " << i;
        ASSERT_DOUBLE_EQ(camera->GetGain(), gain) << "round " << i;
        ++gainChanges;
        ASSERT_EQ(camera->GetPayloadSize(), payload) << "round " << i;
    }
    EXPECT_GT(grabs, 10);
    EXPECT_GT(gainChanges, 10);
    // The dialog went on meanwhile: still shown, still acquiring, still answering.
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(camera->IsAcquiring());
    const std::optional<ControlState> preview = Probe(title, "preview");
    ASSERT_TRUE(preview);
    EXPECT_TRUE(WaitPainted(*window, preview->screen.x - window->x, preview->screen.y - window->y,
                            preview->screen.width, preview->screen.height, 16, 5s));
}

} // namespace
