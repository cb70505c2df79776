// The control dialog on camera faults, driven as a user drives it: fake GigE Vision cameras in the
// private network, clicks and typing through xdotool, what the dialog shows read back from its
// controls (DialogProbe), and what the device holds read back with arv-tool-0.8. A camera another
// process holds, a camera that goes away and comes back, a stream that loses packets, and values
// typed outside the camera's range.
#include "../camera/FakeCameras.h"
#include "DialogProbe.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2Camera/Cameras.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2Test::FakeCamera;
using namespace GuiTest;

constexpr const char* kAddress = "127.0.0.2";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class ControlDialogFaults : public InXServer<> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Corvane2Test::PrivateNetworkProblem(), "")
            << "GenICam tests run through tools/private-network only";
        InXServer::SetUp();
        title = UniqueTitle();
    }

    void TearDown() override
    {
        if (dialog) {
            dialog->Hide();
            dialog->Disconnect();
        }
    }

    // A shown dialog connected to the camera; Connect must return at once whatever the camera does.
    void ShowDialog(CameraBase* camera)
    {
        dialog = std::make_unique<Corvane2::CameraControlDlg>();
        dialog->SetTitle(title.c_str());
        dialog->Show();
        ASSERT_TRUE(FindWindow(title, 20s)) << "no window within 20 s";
        const Clock::time_point start = Clock::now();
        dialog->Connect(camera);
        EXPECT_LT(SecondsSince(start), 1.0) << "Connect waited for the camera";
    }

    // A SetTitle from this thread is answered while the dialog waits for its camera.
    void ExpectAnswering(const char* when)
    {
        const Clock::time_point start = Clock::now();
        dialog->SetTitle(title.c_str());
        EXPECT_LT(SecondsSince(start), 0.5) << "SetTitle waited for the camera " << when;
    }

    std::string Status() { return TextOf(title, "statusValue"); }

    bool WaitStatus(const std::string& part, Clock::duration timeout)
    {
        return WaitUntil([&] { return Contains(Status(), part); }, timeout);
    }

    std::string title;
    std::unique_ptr<Corvane2::CameraControlDlg> dialog;
};

// ---- a camera that another application holds ----

TEST_F(ControlDialogFaults, CameraHeldElsewhereIsReportedWithRetryAndNothingEnabled)
{
    FakeCamera fake(kAddress, "C2-GUI-BUSY");
    ASSERT_TRUE(fake.Start());
    // arv-camera-test streams from the camera, holding control, until it is stopped.
    const pid_t other = Corvane2Test::Spawn({"arv-camera-test-0.8", "-n", kAddress});
    ASSERT_GT(other, 0);
    std::this_thread::sleep_for(1500ms);  // lets it take control
    CameraBase* camera = Corvane2Camera::AddGigECamera(kAddress);
    ASSERT_NE(camera, nullptr);

    ShowDialog(camera);
    ExpectAnswering("while opening");
    // The camera library answers Busy at once, from the camera's control-channel privilege.
    EXPECT_TRUE(WaitStatus("in use by another application", 3s)) << "status: " << Status();
    // Nothing can be done to a camera that is not open, and no range is made up.
    for (const char* name : {"startButton", "exposureUpDown", "gainUpDown", "frameRateUpDown", "pixelFormat"}) {
        const std::optional<ControlState> state = Probe(title, name);
        ASSERT_TRUE(state) << name;
        EXPECT_FALSE(state->enabled) << name << " is enabled while the camera is not open";
    }
    EXPECT_EQ(TextOf(title, "exposureRange"), "") << "a range shown for a camera that is not open";
    EXPECT_EQ(TextOf(title, "gainRange"), "");
    const std::optional<ControlState> retry = Probe(title, "reconnectButton");
    ASSERT_TRUE(retry && retry->visible && retry->enabled) << "no Retry offered";
    EXPECT_TRUE(Contains(retry->text, "Retry")) << retry->text;

    // The other application goes without releasing control, which the camera takes back after its
    // heartbeat timeout (3 s on the fake camera). The fake camera counts every read of its
    // privilege register as the owner's heartbeat, Retry's own question included, so Retry is
    // pressed only after that timeout, and again at intervals longer than it.
    Corvane2Test::Stop(other, SIGTERM);
    EXPECT_TRUE(WaitUntil([&] {
        std::this_thread::sleep_for(4s);
        const std::optional<ControlState> button = Probe(title, "reconnectButton");
        if (button && button->visible && button->enabled)
            ClickControl(title, "reconnectButton");
        return WaitUntil([&] { return camera->IsOpen(); }, 1s);
    }, 30s)) << "Retry did not open the camera once it was free; status: " << Status();
    EXPECT_TRUE(WaitUntil([&] {
        const std::optional<ControlState> start = Probe(title, "startButton");
        return start && start->enabled;
    }, 5s)) << "Start is not enabled on the open camera";
    EXPECT_NE(TextOf(title, "exposureRange"), "");
    ASSERT_TRUE(ClickControl(title, "startButton"));
    EXPECT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s)) << "status: " << Status();
}

// ---- control lost, then the camera comes back ----

TEST_F(ControlDialogFaults, AfterControlLossTheDialogReconnectsAndAcquisitionResumes)
{
    auto fake = std::make_unique<FakeCamera>(kAddress, "C2-GUI-LOSS");
    ASSERT_TRUE(fake->Start());
    CameraBase* camera = Corvane2Camera::AddGigECamera(kAddress);
    ASSERT_NE(camera, nullptr);
    ShowDialog(camera);
    ASSERT_TRUE(WaitUntil([&] {
        const std::optional<ControlState> start = Probe(title, "startButton");
        return start && start->enabled;
    }, 10s)) << "status: " << Status();
    ASSERT_TRUE(ClickControl(title, "startButton"));
    ASSERT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s)) << "status: " << Status();

    fake->Kill();
    EXPECT_TRUE(WaitStatus("Control of the camera lost", 20s)) << "status: " << Status();
    ExpectAnswering("after control loss");
    const std::optional<ControlState> reconnect = Probe(title, "reconnectButton");
    ASSERT_TRUE(reconnect && reconnect->visible && reconnect->enabled) << "no Reconnect offered";
    EXPECT_TRUE(Contains(reconnect->text, "Reconnect")) << reconnect->text;
    const std::optional<ControlState> start = Probe(title, "startButton");
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->enabled) << "Start is enabled on a lost camera";

    // The camera answers again: the dialog connects by itself and acquires as before.
    fake = std::make_unique<FakeCamera>(kAddress, "C2-GUI-LOSS");
    ASSERT_TRUE(fake->Start());
    EXPECT_TRUE(WaitUntil([&] { return camera->IsOpen() && camera->IsAcquiring(); }, 30s))
        << "the dialog did not reconnect and resume; status: " << Status();
    const std::uint64_t frames = camera->GetFrameCount();
    EXPECT_TRUE(WaitUntil([&] { return camera->GetFrameCount() > frames + 5; }, 15s)) << "no frames after the return";
    EXPECT_TRUE(WaitStatus("Acquiring", 5s)) << "status: " << Status();
}

// ---- a stream that loses packets ----

TEST_F(ControlDialogFaults, FramesAllIncompleteAreExplainedInTheCounters)
{
    // 5 % of the stream's packets lost: at 512 x 512 Mono8 (some 190 packets) no frame is whole.
    FakeCamera fake(kAddress, "C2-GUI-LOSSY", {"-r", "50"});
    ASSERT_TRUE(fake.Start());
    CameraBase* camera = Corvane2Camera::AddGigECamera(kAddress);
    ASSERT_NE(camera, nullptr);
    ShowDialog(camera);
    ASSERT_TRUE(WaitUntil([&] {
        const std::optional<ControlState> start = Probe(title, "startButton");
        return start && start->enabled;
    }, 10s)) << "status: " << Status();
    ASSERT_TRUE(ClickControl(title, "startButton"));
    ASSERT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s)) << "status: " << Status();
    std::string counters;
    EXPECT_TRUE(WaitUntil([&] {
        counters = TextOf(title, "frameCount");
        return Contains(counters, "all frames incomplete: packets are being lost");
    }, 10s)) << "counters: " << counters;
}

// ---- typed values the camera cannot take ----

struct Typed {
    const char* name;
    const char* text;
    const char* explained;  // what the field's message must say
};

std::ostream& operator<<(std::ostream& out, const Typed& t) { return out << t.name; }

class RefusedTyping : public ControlDialogFaults, public testing::WithParamInterface<Typed> {};

TEST_P(RefusedTyping, IsExplainedAtTheFieldAndNeverReachesTheCamera)
{
    auto fake = std::make_unique<FakeCamera>(kAddress, "C2-GUI-TYPE");
    ASSERT_TRUE(fake->Start());
    CameraBase* camera = Corvane2Camera::AddGigECamera(kAddress);
    ASSERT_NE(camera, nullptr);
    ShowDialog(camera);
    if (TabRect(title, "settings", 1)) {
        ASSERT_TRUE(ClickTab(title, "settings", 1));  // Exposure and gain
    }
    ASSERT_TRUE(WaitUntil([&] {
        const std::optional<ControlState> box = Probe(title, "exposureUpDown");
        return box && box->enabled && box->visible && Contains(box->text, "10000");
    }, 10s)) << "the exposure box never showed the camera's 10000 us";
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(TypeIntoControl(title, "exposureUpDown", GetParam().text));
    std::string message;
    EXPECT_TRUE(WaitUntil([&] {
        message = TextOf(title, "exposureMessage");
        return Contains(message, GetParam().explained);
    }, 5s)) << "the field says \"" << message << "\", expected \"" << GetParam().explained << "\"";
    // The dialog opened the camera: Disconnect closes it, and arv-tool reads the device.
    std::this_thread::sleep_for(500ms);
    dialog->Hide();
    dialog->Disconnect();
    dialog.reset();
    ASSERT_TRUE(WaitUntil([&] { return !camera->IsOpen(); }, 5s));
    EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "ExposureTimeAbs"), "10000")
        << "the typed \"" << GetParam().text << "\" changed the camera";
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedTyping, testing::Values(
    Typed{"BelowTheMinimum", "5", "minimum 10"},
    Typed{"AboveTheMaximum", "20000000", "maximum 10000000"},
    Typed{"NotANumber", "abc", "not a number"}),
    [](const testing::TestParamInfo<Typed>& info) { return std::string(info.param.name); });

} // namespace
