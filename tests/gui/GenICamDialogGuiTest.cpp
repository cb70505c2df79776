// Both dialogs on real GenICam cameras: fake GigE Vision cameras (arv-fake-gv-camera-0.8) in the
// private network namespace, a private Xvfb, xdotool clicks and pixels read back from the screen.
#include "../camera/FakeCameras.h"
#include "DialogProbe.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2Camera/Cameras.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2Test::FakeCamera;
using namespace GuiTest;

constexpr unsigned int kCapacity = 8;

bool WaitStartEnabled(const std::string& title)
{
    return WaitUntil([&] {
        const std::optional<ControlState> start = Probe(title, "startButton");
        return start && start->enabled;
    }, 10s);
}

// A control's rectangle from the window's origin.
Rect Inside(const std::string& title, const Window& window, const char* name)
{
    const std::optional<ControlState> state = Probe(title, name);
    if (!state)
        return {0, 0, 1, 1};
    return {state->screen.x - window.x, state->screen.y - window.y, state->screen.width, state->screen.height};
}

class GenICamGui : public InXServer<> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Corvane2Test::PrivateNetworkProblem(), "")
            << "GenICam tests run through tools/private-network only";
        InXServer::SetUp();
    }

    FakeCamera& StartCamera(const std::string& address, const std::string& serial)
    {
        m_cameras.push_back(std::make_unique<FakeCamera>(address, serial));
        EXPECT_TRUE(m_cameras.back()->Start()) << address;
        return *m_cameras.back();
    }

    std::vector<std::unique_ptr<FakeCamera>> m_cameras;
};

// Whether the selection list shows a row with this serial number.
bool Lists(const DialogLayout& layout, const std::string& serial)
{
    for (std::size_t row = 0; row < SelectionLayout::RowCount(layout); ++row)
        if (layout.Cell(SelectionLayout::kList, static_cast<int>(row), "Serial number") == serial)
            return true;
    return false;
}

TEST_F(GenICamGui, SelectionDialogListsCamerasFoundInTheBackgroundAndOnRefresh)
{
    StartCamera("127.0.0.2", "C2-GUI-A");
    StartCamera("127.0.0.3", "C2-GUI-B");
    const std::string title = UniqueTitle();
    Corvane2::CameraSelectionDlg dialog;
    dialog.SetTitle(title.c_str());
    bool ok = false;
    unsigned int count = kCapacity;
    Corvane2::ZVTGuid guids[kCapacity] = {};

    ASSERT_EQ(Corvane2Camera::CameraCount(), 0u) << "nothing searched for before the dialog";
    BackgroundCall modal("CameraSelectionDlg::ShowModal",
                         [&] { dialog.ShowModal(&ok, guids, &count); });
    const std::optional<Window> window = FindWindow(title, 20s);
    ASSERT_TRUE(window) << "no window within 20 s";
    // Both cameras appear once the search that the dialog started has ended, as GigE Vision
    // cameras with their addresses.
    std::string error;
    std::optional<DialogLayout> layout = WaitLayout(*window, [](const DialogLayout& l) {
        return Lists(l, "C2-GUI-A") && Lists(l, "C2-GUI-B");
    }, 10s, &error);
    ASSERT_TRUE(layout) << "the two cameras were not listed: " << error;
    EXPECT_EQ(layout->Cell(SelectionLayout::kList, 0, "Protocol"), "GigE Vision");
    EXPECT_EQ(layout->Cell(SelectionLayout::kList, 0, "Address"), "127.0.0.2");
    EXPECT_EQ(layout->Cell(SelectionLayout::kList, 1, "Address"), "127.0.0.3");

    // A camera that comes later is listed after Refresh.
    StartCamera("127.0.0.4", "C2-GUI-C");
    EXPECT_TRUE(ClickAt(*window, SelectionLayout::Centre(*layout, SelectionLayout::kRefresh))) << "Refresh";
    layout = WaitLayout(*window, [](const DialogLayout& l) { return Lists(l, "C2-GUI-C"); }, 10s, &error);
    ASSERT_TRUE(layout) << "the third camera was not listed: " << error;

    for (std::size_t row = 0; row < 3; ++row)
        EXPECT_TRUE(ClickAt(*window, SelectionLayout::CheckBox(*layout, row)));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(ClickAt(*window, SelectionLayout::Centre(*layout, SelectionLayout::kOk)));
    ASSERT_TRUE(modal.WaitFor(10s)) << "OK did not end the dialog";
    EXPECT_TRUE(ok);
    ASSERT_EQ(count, 3u);
    std::set<std::string> serials;
    for (unsigned int i = 0; i < count; ++i) {
        CameraBase* camera = Corvane2Camera::FindCamera(guids[i]);
        ASSERT_NE(camera, nullptr) << Format(guids[i]);
        EXPECT_NE(dynamic_cast<Corvane2::GigECamera*>(camera), nullptr);
        serials.insert(camera->GetSerialNumber());
    }
    EXPECT_EQ(serials, (std::set<std::string>{"C2-GUI-A", "C2-GUI-B", "C2-GUI-C"}));
}

// Assign address… on a listed GigE Vision camera: the form offers the camera's address, refuses
// a mask that is not ones followed by zeros with a sentence, and hands a sound one to the camera
// library; the status line says what came of it.
TEST_F(GenICamGui, SelectionDialogAssignsAnAddressThroughItsForm)
{
    StartCamera("127.0.0.2", "C2-GUI-F");
    const std::string title = UniqueTitle();
    Corvane2::CameraSelectionDlg dialog;
    dialog.SetTitle(title.c_str());
    bool ok = false;
    unsigned int count = kCapacity;
    Corvane2::ZVTGuid guids[kCapacity] = {};
    BackgroundCall modal("CameraSelectionDlg::ShowModal", [&] { dialog.ShowModal(&ok, guids, &count); });
    const std::optional<Window> window = FindWindow(title, 20s);
    ASSERT_TRUE(window);
    std::string error;
    std::optional<DialogLayout> layout = WaitLayout(*window, [](const DialogLayout& l) {
        const LaidOutControl* assign = l.Find(SelectionLayout::kAssign);
        return Lists(l, "C2-GUI-F") && assign != nullptr && assign->enabled;
    }, 10s, &error);
    ASSERT_TRUE(layout) << "Assign address… was not offered for the GigE camera: " << error;
    EXPECT_TRUE(PressKey(*window, "alt+a"));
    const std::optional<Window> form = FindWindow("Assign address", 10s);
    ASSERT_TRUE(form) << "alt+a did not open the Assign address form";
    std::optional<DialogLayout> asked = WaitLayout(*form, [](const DialogLayout& l) {
        const LaidOutControl* box = l.Find("addressBox");
        return box != nullptr && box->text == "127.0.0.2";
    }, 5s, &error);
    ASSERT_TRUE(asked) << "the form did not offer the camera's address: " << error;
    EXPECT_THAT(LayoutProblems(*asked), testing::IsEmpty());

    const auto [maskX, maskY] = asked->Centre("maskBox");
    EXPECT_TRUE(TypeInto(*form, maskX, maskY, "255.0.255.0"));  // Return presses OK
    asked = WaitLayout(*form, [](const DialogLayout& l) {
        const LaidOutControl* e = l.Find("error");
        return e != nullptr && e->text == "The subnet mask must be ones followed by zeros, such as 255.255.255.0.";
    }, 5s, &error);
    EXPECT_TRUE(asked) << "no sentence for a broken mask: " << error;
    const auto [ipX, ipY] = asked ? asked->Centre("addressBox") : std::pair<int, int>{-1, -1};
    EXPECT_TRUE(TypeInto(*form, ipX, ipY, "127.0.0.9"));
    EXPECT_TRUE(WindowShown("Assign address")) << "accepted with the broken mask";

    // The mask typed again (once the form has grown for the sentence), the address accepted.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(TypeInto(*form, maskX, maskY, "255.255.255.0"));
    EXPECT_TRUE(WaitWindowGone("Assign address", 5s)) << "OK did not accept a sound address";
    // The camera library answers; either outcome is reported on the status line.
    layout = WaitLayout(*window, [](const DialogLayout& l) {
        const LaidOutControl* status = l.Find(SelectionLayout::kStatus);
        return status != nullptr &&
               (status->text.find("Fake C2-GUI-F now has the address 127.0.0.") != std::string::npos ||
                (status->text.find("Cannot assign 127.0.0.") != std::string::npos &&
                 status->text.find(" to Fake C2-GUI-F: ") != std::string::npos));
    }, 10s, &error);
    ASSERT_TRUE(layout) << "the outcome was not reported: " << error;
    EXPECT_TRUE(ClickAt(*window, SelectionLayout::Centre(*layout, SelectionLayout::kCancel)));
    ASSERT_TRUE(modal.WaitFor(10s));
    EXPECT_FALSE(ok);
}

TEST_F(GenICamGui, ControlDialogSaysWhenControlOfTheCameraIsLost)
{
    FakeCamera& fake = StartCamera("127.0.0.2", "C2-GUI-L");
    CameraBase* camera = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    const std::string title = UniqueTitle();
    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(title.c_str());
    dialog.Connect(camera);
    dialog.Show();
    const std::optional<Window> window = FindWindow(title, 20s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitStartEnabled(title));
    EXPECT_TRUE(ClickControl(title, "startButton"));
    ASSERT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s));
    EXPECT_TRUE(WaitUntil([&] { return TextOf(title, "statusValue") == "Acquiring"; }, 5s))
        << TextOf(title, "statusValue");
    fake.Kill();
    // The whole sentence is in the status field (wrapped; copyable; on hover too).
    EXPECT_TRUE(WaitUntil([&] {
        return TextOf(title, "statusValue").rfind("Control of the camera lost: it stopped answering", 0) == 0;
    }, 10s)) << "the status did not change to the control-loss message: " << TextOf(title, "statusValue");
    EXPECT_FALSE(camera->IsAcquiring());
    dialog.Hide();
    dialog.Disconnect();
}

// ---- the control dialog's preview in each pixel format ----

struct PreviewCase {
    const char* name;
    PixelFormat format;
    bool colour;  // the fake camera paints colour formats with a colour map, mono ones grey
};

std::ostream& operator<<(std::ostream& out, const PreviewCase& c) { return out << c.name; }

class GenICamPreview : public GenICamGui, public testing::WithParamInterface<PreviewCase> {};

// The largest difference between two colour channels of one pixel.
int Colourfulness(const Image& image)
{
    int most = 0;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const int r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
        most = std::max({most, std::abs(r - g), std::abs(g - b), std::abs(r - b)});
    }
    return most;
}

double LitFraction(const Image& image)
{
    std::size_t lit = 0;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
        lit += image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2] > 48 ? 1 : 0;
    return image.rgb.empty() ? 0.0 : 3.0 * static_cast<double>(lit) / static_cast<double>(image.rgb.size());
}

TEST_P(GenICamPreview, ShowsTheCamerasFramesInItsPixelFormat)
{
    StartCamera("127.0.0.2", "C2-GUI-P");
    CameraBase* camera = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->Open(), CameraStatus::Ok);
    ASSERT_EQ(camera->SetWidth(640), CameraStatus::Ok);
    ASSERT_EQ(camera->SetHeight(480), CameraStatus::Ok);
    ASSERT_EQ(camera->SetPixelFormat(GetParam().format), CameraStatus::Ok);

    const std::string title = UniqueTitle();
    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(title.c_str());
    dialog.Connect(camera);
    dialog.Show();
    const std::optional<Window> window = FindWindow(title, 20s);
    ASSERT_TRUE(window);
    EXPECT_TRUE(WaitStartEnabled(title));
    EXPECT_TRUE(ClickControl(title, "startButton"));
    EXPECT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s)) << "Start did not start";
    // The preview shows frames: the fake camera's ramp lights most of it (the caption shown
    // without frames lights a few per cent).
    std::optional<Image> preview;
    EXPECT_TRUE(WaitUntil([&] {
        preview = Capture(*window, Inside(title, *window, "preview"));
        return preview && LitFraction(*preview) > 0.5;
    }, 10s)) << "no frames shown";
    ASSERT_TRUE(preview);
    if (GetParam().colour)
        EXPECT_GT(Colourfulness(*preview), 64) << "colour frames shown in colour";
    else
        EXPECT_LE(Colourfulness(*preview), 2) << "mono frames shown grey";
    dialog.Hide();
    dialog.Disconnect();
    camera->Close();
}

INSTANTIATE_TEST_SUITE_P(FakeCamera, GenICamPreview,
                         testing::Values(PreviewCase{"Mono8", PixelFormat::Mono8, false},
                                         PreviewCase{"Mono16", PixelFormat::Mono16, false},
                                         PreviewCase{"RGB8", PixelFormat::Rgb8, true},
                                         PreviewCase{"BayerRG8", PixelFormat::BayerRG8, true},
                                         PreviewCase{"BayerGR8", PixelFormat::BayerGR8, true},
                                         PreviewCase{"BayerGB8", PixelFormat::BayerGB8, true},
                                         PreviewCase{"BayerBG8", PixelFormat::BayerBG8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the thread contract ----

// The thread contract on a real camera: the application's thread grabs frames, reads the frame
// count and changes exposure and gain (reading each back) while the shown dialog acquires from
// the same camera on the companions' UI thread and paints its preview; every result is checked.
TEST_F(GenICamGui, TheApplicationDrivesTheCameraWhileTheDialogAcquires)
{
    StartCamera("127.0.0.2", "C2-GUI-T");
    CameraBase* camera = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->Open(), CameraStatus::Ok);
    ASSERT_EQ(camera->SetWidth(320), CameraStatus::Ok);
    ASSERT_EQ(camera->SetHeight(240), CameraStatus::Ok);
    ASSERT_EQ(camera->SetFrameRate(30.0), CameraStatus::Ok);
    const std::string title = UniqueTitle();
    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(title.c_str());
    dialog.Connect(camera);
    dialog.Show();
    const std::optional<Window> window = FindWindow(title, 20s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitStartEnabled(title));
    std::this_thread::sleep_for(500ms); // the focus settles, as for a user
    ASSERT_TRUE(ClickControl(title, "startButton"));
    ASSERT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s)) << "Start did not start";

    const std::size_t payload = camera->GetPayloadSize();
    ASSERT_EQ(payload, 320u * 240u);
    std::vector<unsigned char> frame(payload);
    std::uint64_t lastCount = camera->GetFrameCount();
    int rounds = 0;
    const auto end = Clock::now() + 3s;
    for (int i = 0; Clock::now() < end; ++i, ++rounds) {
        ASSERT_TRUE(camera->IsAcquiring()) << "round " << i;
        ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 2000), CameraStatus::Ok)
            << "round " << i;
        const std::uint64_t count = camera->GetFrameCount();
        ASSERT_GE(count, lastCount) << "the frame count went back in round " << i;
        lastCount = count;
        const double exposure = (i % 2 == 0) ? 2000.0 : 1000.0;
        ASSERT_EQ(camera->SetExposureTime(exposure), CameraStatus::Ok) << "round " << i;
        ASSERT_EQ(camera->GetExposureTime(), exposure) << "round " << i;
        const double gain = (i % 2 == 0) ? 1.0 : 0.0;
        ASSERT_EQ(camera->SetGain(gain), CameraStatus::Ok) << "round " << i;
        ASSERT_EQ(camera->GetGain(), gain) << "round " << i;
        ASSERT_EQ(camera->GetPayloadSize(), payload) << "round " << i;
        ASSERT_FALSE(Corvane2Camera::IsControlLost(camera)) << "round " << i;
    }
    EXPECT_GT(rounds, 10);
    EXPECT_GT(camera->GetFrameCount(), 30u) << "30 fps for 3 s";
    EXPECT_EQ(Corvane2Camera::GetFrameStatistics(camera).incomplete, 0u);
    // The dialog went on meanwhile: still shown, still acquiring, still painting frames. The
    // loop may have ended on the dark settings (1 ms at gain 0 gives a black picture): the bright
    // ones again, so that painted frames show.
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_TRUE(camera->IsAcquiring());
    ASSERT_EQ(camera->SetExposureTime(2000.0), CameraStatus::Ok);
    ASSERT_EQ(camera->SetGain(1.0), CameraStatus::Ok);
    std::optional<Image> preview;
    EXPECT_TRUE(WaitUntil([&] {
        preview = Capture(*window, Inside(title, *window, "preview"));
        return preview && LitFraction(*preview) > 0.5;
    }, 5s)) << "no frames shown";
    dialog.Hide();
    dialog.Disconnect();
    camera->Close();
}

} // namespace
