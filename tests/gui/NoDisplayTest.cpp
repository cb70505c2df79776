// Without a usable X display, constructing either dialog throws ManagedException with the
// companion's explanation, and the process carries on (no X server runs for this program).
#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/ManagedException.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace {

using Corvane2::ManagedException;
using testing::HasSubstr;

struct NoDisplayCase {
    const char* name;
    const char* display;  // nullptr: DISPLAY unset
    std::function<void()> construct;
    const char* wayland = nullptr; // WAYLAND_DISPLAY; nullptr: unset
    const char* says = "No display available";
};

std::ostream& operator<<(std::ostream& os, const NoDisplayCase& c) { return os << c.name; }

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {
protected:
    void SetUp() override
    {
        // Before the runtime first looks at it: the test must not depend on the caller's screen.
        if (GetParam().display == nullptr) {
            ::unsetenv("DISPLAY");
        } else {
            ::setenv("DISPLAY", GetParam().display, 1);
        }
        if (GetParam().wayland == nullptr) {
            ::unsetenv("WAYLAND_DISPLAY");
        } else {
            ::setenv("WAYLAND_DISPLAY", GetParam().wayland, 1);
        }
    }
};

TEST_P(NoDisplay, ConstructorThrowsManagedExceptionAndTheProcessGoesOn)
{
    const char* display = GetParam().display;
    if (display != nullptr && display[0] == ':' &&
        std::filesystem::exists(std::string("/tmp/.X11-unix/X") + (display + 1))) {
        GTEST_SKIP() << "an X server listens at " << display;
    }
    // Twice: a failed construction leaves nothing behind that changes the next one.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        try {
            GetParam().construct();
            ADD_FAILURE() << "a dialog was constructed without a display";
        } catch (const ManagedException& e) {
            EXPECT_EQ(e.typeName(), "System.InvalidOperationException");
            EXPECT_THAT(e.message(), HasSubstr("No display available"));
            EXPECT_THAT(e.message(), HasSubstr(GetParam().says));
            EXPECT_EQ(std::string(e.what()), e.typeName() + ": " + e.message());
        }
    }
}

const auto kControl = [] { Corvane2::CameraControlDlg dialog; };
const auto kSelection = [] { Corvane2::CameraSelectionDlg dialog; };

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplay, testing::Values(
    NoDisplayCase{"ControlDisplayUnset", nullptr, kControl},
    NoDisplayCase{"SelectionDisplayUnset", nullptr, kSelection},
    NoDisplayCase{"ControlDisplayEmpty", "", kControl},
    NoDisplayCase{"SelectionNoServerAtDisplay", ":4242", kSelection},
    // A Wayland session without XWayland: the message names what is missing.
    NoDisplayCase{"ControlOnlyWaylandDisplay", nullptr, kControl, "wayland-0",
                  "WAYLAND_DISPLAY is set but DISPLAY is not: the dialogs are X11 windows"}),
    [](const testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

} // namespace
