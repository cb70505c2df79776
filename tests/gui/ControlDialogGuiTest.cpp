// The control dialog on a real X server, driven with xdotool: a modeless Show from a native thread
// gives a mapped window that paints live frames and takes clicks, Hide unmaps it, IsVisible agrees
// with the screen; ShowModal blocks its caller until the dialog is closed by a click; IsVisible
// sees a Show, a Hide and a click on Close on every thread at once, modeless and modal; values
// edited in the dialog reach the native camera.
#include "DialogProbe.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/ManagedException.h>
#include <Corvane2Camera/SimulatedCameras.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraControlDlg;
using namespace GuiTest;

// Camera 0 of the camera library: exposure 10 - 1000000 us, gain 0 - 24 dB.
constexpr std::size_t kCameraIndex = 0;
constexpr auto kFocusSettle = 500ms;

// A dialog connected to camera 0, which starts closed, idle, at InitialExposure() and 0 dB. The
// dialog is hidden and disconnected before it goes: its UI thread polls the camera while it is
// connected and shown, up to the end of the process.
class ControlDialogGui : public InXServer<> {
protected:
    void SetUp() override
    {
        InXServer::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        camera = Corvane2Camera::SimulatedCamera(kCameraIndex);
        ResetCamera(InitialExposure());
        if (HasFatalFailure()) {
            return;
        }
        title = UniqueTitle();
        dialog = std::make_unique<CameraControlDlg>();
        dialog->SetTitle(title.c_str());
        dialog->Connect(camera);
    }

    void TearDown() override
    {
        if (!dialog) {
            return;
        }
        try {
            dialog->Hide();
            dialog->Disconnect();
        } catch (const Corvane2::ManagedException& e) {
            ADD_FAILURE() << "cleaning up the dialog: " << e.what();
        }
    }

    virtual double InitialExposure() const { return 10000.0; }

    void ResetCamera(double exposure)
    {
        camera->StopAcquisition();
        camera->Close();
        ASSERT_EQ(camera->SetExposureTime(exposure), Corvane2::CameraStatus::Ok);
        ASSERT_EQ(camera->SetGain(0.0), Corvane2::CameraStatus::Ok);
    }

    // The dialog's window once it is shown and has drawn its controls.
    std::optional<Window> ShownWindow()
    {
        std::optional<Window> window = FindWindow(title, 20s);
        if (!window) {
            ADD_FAILURE() << "no visible window \"" << title << "\" within 20 s";
            return std::nullopt;
        }
        // The camera opens on the dialog's camera thread; Start is enabled once it is open.
        EXPECT_TRUE(WaitUntil([&] {
            const std::optional<ControlState> start = Probe(title, "startButton");
            return start && start->enabled && start->visible;
        }, 10s)) << "Start acquisition was not enabled";
        EXPECT_TRUE(WaitPainted(*window, Inside(*window, "startButton"), 64, 10s))
            << "Start acquisition was not drawn";
        // When another dialog was hidden shortly before in this process, Mono may still move the
        // keyboard focus to this form's first control 100-200 ms after the form has drawn itself,
        // taking it from a box the user had just clicked (seen when tests share a process). A
        // user is slower than that; let the focus settle like one.
        std::this_thread::sleep_for(kFocusSettle);
        return window;
    }

    // A control's rectangle from the window's origin.
    Rect Inside(const Window& window, const char* name)
    {
        const std::optional<ControlState> state = Probe(title, name);
        if (!state)
            return {0, 0, 1, 1};
        return {state->screen.x - window.x, state->screen.y - window.y, state->screen.width, state->screen.height};
    }

    CameraBase* camera = nullptr;
    std::string title;
    std::unique_ptr<CameraControlDlg> dialog;
};

// ---- modeless: mapped, painted, responsive, hidden ----

struct ShowCall {
    const char* name;
    std::function<void(CameraControlDlg&)> show;  // must return at once
};

std::ostream& operator<<(std::ostream& os, const ShowCall& c) { return os << c.name; }

class ModelessShow : public ControlDialogGui, public testing::WithParamInterface<ShowCall> {
protected:
    void ShowNow()
    {
        Watchdog guard(std::string("CameraControlDlg, ") + GetParam().name, 10s);
        GetParam().show(*dialog);
    }
};

TEST_P(ModelessShow, MapsAPaintingResponsiveWindowUntilHidden)
{
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(WindowShown(title));

    ShowNow();
    EXPECT_TRUE(dialog->IsVisible());
    const std::optional<Window> window = ShownWindow();
    ASSERT_TRUE(window);

    // The native thread runs no message loop, yet the dialog takes the click...
    ASSERT_TRUE(ClickControl(title, "startButton"));
    ASSERT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s))
        << "a click on Start acquisition did not start the camera";
    // ...and paints the frames it grabs: the moving pattern (at half of full scale at this
    // exposure), so two pictures differ.
    const std::optional<Image> first = Capture(*window, Inside(*window, "preview"));
    ASSERT_TRUE(first) << "cannot capture the preview";
    std::optional<Image> later;
    EXPECT_TRUE(WaitUntil([&] {
        later = Capture(*window, Inside(*window, "preview"));
        return later && *later != *first && later->Contrast() >= 64;
    }, 5s)) << "the preview did not show moving frames while acquiring";

    dialog->Hide();
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_TRUE(WaitWindowGone(title, 5s)) << "the window stayed mapped after Hide";

    ShowNow();
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(FindWindow(title, 5s)) << "the window was not mapped again";
}

INSTANTIATE_TEST_SUITE_P(Calls, ModelessShow, testing::Values(
    ShowCall{"Show", [](CameraControlDlg& d) { d.Show(); }},
    ShowCall{"ShowWithNullParent", [](CameraControlDlg& d) { d.Show(nullptr); }},
    ShowCall{"ShowModalWithParentIsModeless", [](CameraControlDlg& d) { d.ShowModal(nullptr); }},
    ShowCall{"ShowFromAnotherThread", [](CameraControlDlg& d) { std::thread([&d] { d.Show(); }).join(); }}),
    [](const testing::TestParamInfo<ShowCall>& info) { return std::string(info.param.name); });

// ---- modal: blocks the caller until a click closes it ----

struct ModalCase {
    const char* name;
    bool shownModelessBefore;  // Mono's ShowDialog disables a form that was shown and hidden
};

std::ostream& operator<<(std::ostream& os, const ModalCase& c) { return os << c.name; }

class ModalShow : public ControlDialogGui, public testing::WithParamInterface<ModalCase> {};

TEST_P(ModalShow, BlocksTheCallerUntilClosedByAClick)
{
    if (GetParam().shownModelessBefore) {
        dialog->Show();
        ASSERT_TRUE(FindWindow(title, 20s));
        dialog->Hide();
        ASSERT_TRUE(WaitWindowGone(title, 5s));
    }

    {
        BackgroundCall modal("CameraControlDlg::ShowModal", [this] { dialog->ShowModal(); });
        const std::optional<Window> window = ShownWindow();
        ASSERT_TRUE(window);  // the BackgroundCall then ends the process: nothing can close it

        // A click on another control is handled and does not end the modal run.
        EXPECT_TRUE(ClickControl(title, "startButton"));
        EXPECT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s))
            << "the modal dialog ignored a click on Start acquisition";
        EXPECT_FALSE(modal.Done()) << "ShowModal returned before the dialog was closed";

        ASSERT_TRUE(ClickControl(title, "closeButton"));
        const bool returned = modal.WaitFor(10s);
        EXPECT_TRUE(returned) << "ShowModal did not return within 10 s of the click on Close";
        if (returned) {
            EXPECT_EQ(modal.Error(), "");
        }
    }
    EXPECT_TRUE(WaitWindowGone(title, 5s));
    EXPECT_FALSE(dialog->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Histories, ModalShow, testing::Values(
    ModalCase{"NeverShownBefore", false},
    ModalCase{"AfterModelessShowAndHide", true}),
    [](const testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

// ---- IsVisible stays truthful: it answers at once, and never a stale true ----

enum class Closing { HideHere, HideOnAnotherThread, CloseClick };

struct VisibilityCase {
    const char* name;
    bool modal;
    Closing closing;
};

std::ostream& operator<<(std::ostream& os, const VisibilityCase& c) { return os << c.name; }

class VisibilityAnswer : public ControlDialogGui, public testing::WithParamInterface<VisibilityCase> {
protected:
    // IsVisible asked on a thread of its own, started now.
    bool IsVisibleElsewhere()
    {
        bool answer = false;
        std::thread([&] { answer = dialog->IsVisible(); }).join();
        return answer;
    }
};

TEST_P(VisibilityAnswer, SeesShowAndClosingOnEveryThread)
{
    const VisibilityCase& c = GetParam();
    std::optional<BackgroundCall> modal;
    bool visibleAfterModalReturned = true;
    EXPECT_FALSE(dialog->IsVisible());
    if (c.modal) {
        modal.emplace("CameraControlDlg::ShowModal", [&] {
            dialog->ShowModal();
            visibleAfterModalReturned = dialog->IsVisible();
        });
    } else {
        dialog->Show();
        EXPECT_TRUE(dialog->IsVisible()) << "not visible right after Show returned";
        EXPECT_TRUE(IsVisibleElsewhere()) << "another thread did not see the Show";
    }
    const std::optional<Window> window = ShownWindow();
    ASSERT_TRUE(window);
    // While the preview runs, the UI thread is busiest.
    ASSERT_TRUE(ClickControl(title, "startButton"));
    ASSERT_TRUE(WaitUntil([&] { return camera->IsAcquiring(); }, 5s));
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(IsVisibleElsewhere());

    switch (c.closing) {
    case Closing::HideHere:
        dialog->Hide();
        EXPECT_FALSE(dialog->IsVisible()) << "visible right after Hide returned";
        EXPECT_FALSE(IsVisibleElsewhere()) << "another thread still saw the dialog after Hide";
        break;
    case Closing::HideOnAnotherThread: {
        bool visibleThere = true;
        std::thread([&] {
            dialog->Hide();
            visibleThere = dialog->IsVisible();
        }).join();
        EXPECT_FALSE(visibleThere) << "visible on the hiding thread right after its Hide";
        EXPECT_FALSE(dialog->IsVisible()) << "visible here after another thread's Hide returned";
        break;
    }
    case Closing::CloseClick:
        ASSERT_TRUE(ClickControl(title, "closeButton"));
        // Once the window is off the screen, nobody may be told it is shown.
        EXPECT_TRUE(WaitWindowGone(title, 5s)) << "the window stayed mapped after a click on Close";
        EXPECT_FALSE(dialog->IsVisible()) << "visible after the window went";
        EXPECT_FALSE(IsVisibleElsewhere()) << "visible on another thread after the window went";
        break;
    }
    if (modal) {
        ASSERT_TRUE(modal->WaitFor(10s)) << "ShowModal did not return after the dialog was closed";
        EXPECT_EQ(modal->Error(), "");
        EXPECT_FALSE(visibleAfterModalReturned) << "visible on the modal caller's thread after ShowModal returned";
    }
    EXPECT_TRUE(WaitWindowGone(title, 5s));
    EXPECT_FALSE(dialog->IsVisible());

    // Shown again, it says so again.
    dialog->Show();
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(IsVisibleElsewhere());
}

INSTANTIATE_TEST_SUITE_P(Closings, VisibilityAnswer, testing::Values(
    VisibilityCase{"ModelessHiddenHere", false, Closing::HideHere},
    VisibilityCase{"ModelessHiddenOnAnotherThread", false, Closing::HideOnAnotherThread},
    VisibilityCase{"ModelessClosedByAClick", false, Closing::CloseClick},
    VisibilityCase{"ModalHiddenOnAnotherThread", true, Closing::HideOnAnotherThread},
    VisibilityCase{"ModalClosedByAClick", true, Closing::CloseClick}),
    [](const testing::TestParamInfo<VisibilityCase>& info) { return std::string(info.param.name); });

// ---- values edited in the dialog reach the camera ----

enum class Setting { Exposure, Gain };
enum class Action { Type, UpKey, SliderRightEnd };

struct Edit {
    const char* name;
    Setting setting;
    double initialExposure;        // set on the camera before the dialog connects
    const char* control;           // the control the user acts on (Exposure and gain page)
    Action action;
    const char* typed;             // Type: this text, then Return
    double low, high;              // what the camera must then report
};

std::ostream& operator<<(std::ostream& os, const Edit& e) { return os << e.name; }

class DialogEdit : public ControlDialogGui, public testing::WithParamInterface<Edit> {
protected:
    double InitialExposure() const override { return GetParam().initialExposure; }

    double Read() const
    {
        return GetParam().setting == Setting::Exposure ? camera->GetExposureTime()
                                                       : camera->GetGain();
    }
};

TEST_P(DialogEdit, ReachesTheNativeCamera)
{
    const Edit& e = GetParam();
    dialog->Show();
    const std::optional<Window> window = ShownWindow();
    ASSERT_TRUE(window);
    const double gainBefore = camera->GetGain();
    ASSERT_TRUE(ClickTab(title, "settings", 1)) << "the Exposure and gain page";
    ASSERT_TRUE(WaitUntil([&] {
        const std::optional<ControlState> c = Probe(title, e.control);
        return c && c->visible && c->enabled;
    }, 5s)) << e.control << " is not shown";
    std::this_thread::sleep_for(300ms);

    const std::optional<ControlState> target = Probe(title, e.control);
    ASSERT_TRUE(target);
    switch (e.action) {
    case Action::Type:
        ASSERT_TRUE(TypeIntoControl(title, e.control, e.typed));
        break;
    case Action::UpKey:
        ASSERT_TRUE(ClickControl(title, e.control));
        ASSERT_EQ(std::system("timeout 10 xdotool key Up >/dev/null 2>&1"), 0);
        break;
    case Action::SliderRightEnd:
        ASSERT_TRUE(ClickAt(*window, target->screen.x - window->x + target->screen.width - 12,
                            target->screen.y - window->y + target->screen.height / 2));
        break;
    }
    double value = Read();
    EXPECT_TRUE(WaitUntil([&] {
        value = Read();
        return value >= e.low && value <= e.high;
    }, 5s)) << "the camera reports " << value << ", expected " << e.low << " - " << e.high;
    if (e.setting == Setting::Exposure) {
        EXPECT_EQ(camera->GetGain(), gainBefore) << "an exposure edit changed the gain";
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, DialogEdit, testing::Values(
    Edit{"ExposureTyped", Setting::Exposure, 10000, "exposureUpDown", Action::Type, "25000", 25000, 25000},
    // A typed value outside the camera's range is refused: the camera keeps its value.
    Edit{"ExposureTypedAboveRange", Setting::Exposure, 10000, "exposureUpDown", Action::Type, "5000000", 10000, 10000},
    Edit{"ExposureTypedBelowRange", Setting::Exposure, 10000, "exposureUpDown", Action::Type, "1", 10000, 10000},
    // One step of Up is 1/100 of the range: (1000000 - 10) / 100, rounded.
    Edit{"ExposureUpKey", Setting::Exposure, 1000, "exposureUpDown", Action::UpKey, nullptr, 11000, 11000},
    // The slider is logarithmic: 1000 us sits at 4/10; a click beside the thumb moves it 1/10,
    // to 10 * 10^(5 * 0.5) = 3162 us.
    Edit{"ExposureSliderClick", Setting::Exposure, 1000, "exposureTrackBar", Action::SliderRightEnd, nullptr, 3100, 3200},
    Edit{"GainTyped", Setting::Gain, 10000, "gainUpDown", Action::Type, "6.5", 6.5, 6.5}),
    [](const testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

} // namespace
