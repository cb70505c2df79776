// Shared by the GUI tests: where the WinForms dialogs' controls are (companions/winforms/README.md)
// and a fixture base that puts the test process on its private X server.
#pragma once

#include "DialogLayout.h"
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

// The selection dialog follows the screen's scale and its window's size: its controls are found
// through the probe's layout (DialogLayout.h), by the names below.
namespace SelectionLayout {
constexpr const char* kList = "cameraList";
constexpr const char* kOk = "okButton";
constexpr const char* kCancel = "cancelButton";
constexpr const char* kRefresh = "refreshButton";
constexpr const char* kAssign = "assignButton";
constexpr const char* kStatus = "status";
constexpr const char* kProblem = "problem";

/// The centre of a control of the layout; (-1, -1) when it has none of that name.
inline Point Centre(const DialogLayout& layout, const std::string& name)
{
    const auto [x, y] = layout.Centre(name);
    return {x, y};
}
/// The check box of a row of the camera list (Mono draws it 13 pixels wide, 2 in from the row's
/// left end, at every scale); (-1, -1) without the row.
inline Point CheckBox(const DialogLayout& layout, std::size_t row)
{
    for (const ListRow* r : layout.Rows(kList)) {
        if (r->row == static_cast<int>(row)) {
            return {r->bounds.x + 8, r->bounds.y + r->bounds.height / 2};
        }
    }
    return {-1, -1};
}
/// The number of rows the camera list shows.
inline std::size_t RowCount(const DialogLayout& layout) { return layout.Rows(kList).size(); }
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
