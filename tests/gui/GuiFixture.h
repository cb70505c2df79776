// Shared by the GUI tests: where the WinForms dialogs' controls are (companions/winforms/README.md)
// and a fixture base that puts the test process on its private X server.
#pragma once

#include "XSession.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace GuiTest {

struct Point {
    int x, y;
};
struct Rect {
    int x, y, width, height;
};

// The control dialog lays itself out for its size and resolution: its tests find its controls by
// name (DialogProbe.h).

namespace SelectionLayout {
constexpr int kWidth = 680, kHeight = 300;
constexpr Point kOk{528, 274};
constexpr Point kCancel{624, 274};
constexpr Rect kList{12, 34, 656, 216};
constexpr Point CheckBox(std::size_t row) { return {22, 62 + 16 * static_cast<int>(row)}; }
} // namespace SelectionLayout

inline bool ClickAt(const Window& window, Point p) { return ClickAt(window, p.x, p.y); }
inline std::optional<Image> Capture(const Window& window, Rect r)
{
    return Capture(window, r.x, r.y, r.width, r.height);
}
inline bool WaitPainted(const Window& window, Rect r, int minContrast, Clock::duration timeout)
{
    return WaitPainted(window, r.x, r.y, r.width, r.height, minContrast, timeout);
}

/// A window title that only the running test uses: "corvane2 gui <suite> <test>".
inline std::string UniqueTitle()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string title = std::string("corvane2 gui ") + info->test_suite_name() + " " + info->name();
    for (char& c : title) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') {
            c = '-';
        }
    }
    return title;
}

/// Fixture base: the process's private X server runs before the test body (DISPLAY points at it,
/// never at the developer's screen).
template <class Base = testing::Test>
class InXServer : public Base {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_FALSE(StartXServer(&error).empty()) << error;
    }
};

} // namespace GuiTest
