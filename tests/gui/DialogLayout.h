// A dialog's layout, for checks that hold at every screen resolution: each control's rectangle,
// the size its text needs, the list's columns, rows and cells, and the focused control, read from
// the real form by the probe (DialogProbe.h, DialogProbe.cs: in this process's runtime, on the
// dialogs' UI thread). The test X server's resolution (Xft.dpi) is set by StartXServer from
// CORVANE2_GUI_DPI (tests/gui/CMakeLists.txt runs the dpi tests at 96, 144 and 192 dpi, each in a
// process of its own: the runtime reads the resolution once).
#pragma once

#include "XSession.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace GuiTest {

/// A rectangle in pixels: x, y from the dialog window's origin.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Overlaps(const Box& o) const
    {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
};

struct LaidOutControl {
    std::string name;
    std::string text;          // one line (tabs and line breaks as spaces); empty for a list
    Box bounds;                // the control's rectangle
    Box client;                // its client area
    unsigned long parent = 0;  // the control holding it (siblings share it)
    int neededWidth = 0;       // what its text needs to be shown uncut (0: no need reported)
    int neededHeight = 0;
    bool enabled = true;
};

struct ListColumn {
    std::string list, header;
    int index = 0, left = 0, width = 0, neededWidth = 0;
};

struct ListCell {
    std::string list, text;
    int row = 0, column = 0, neededWidth = 0;
};

struct ListRow {
    std::string list;
    int row = 0;
    Box bounds;  // from the dialog window's origin: the list's client area plus the row's place
    bool checked = false;
};

struct DialogLayout {
    int width = 0, height = 0;  // the dialog's client area (its window, without a window manager)
    std::vector<LaidOutControl> controls;
    std::vector<ListColumn> columns;
    std::vector<ListCell> cells;
    std::vector<ListRow> rows;
    std::string focus;          // the focused control's name, or empty

    const LaidOutControl* Find(const std::string& name) const;
    /// The centre of a control, from the dialog window's origin (for ClickAt); (-1, -1) if absent.
    std::pair<int, int> Centre(const std::string& name) const;
    /// A cell's text by the column's header; nullopt when there is no such row or column.
    std::optional<std::string> Cell(const std::string& list, int row, const std::string& header) const;
    std::vector<const ListRow*> Rows(const std::string& list) const;
};

/// Reads the layout of the dialog shown in `window` (found by its title). nullopt (and *error
/// says why) when no shown dialog has that title.
std::optional<DialogLayout> ReadLayout(const Window& window, std::string* error);

/// Waits until the layout read satisfies `condition` and returns it; nullopt (and *error says why) when it does not within `timeout`.
std::optional<DialogLayout> WaitLayout(const Window& window,
                                       const std::function<bool(const DialogLayout&)>& condition,
                                       Clock::duration timeout, std::string* error);

/// What is wrong with a layout at any resolution, one sentence each: a control outside the
/// dialog or its holder, two sibling controls overlapping, a control smaller than its text needs,
/// a list column narrower than its header or one of its cells. Empty when all is well.
std::vector<std::string> LayoutProblems(const DialogLayout& layout);

/// The height in pixels of the dark ink (red below 128) in a captured rectangle: the drawn size
/// of the text in it. 0 when there is none.
int InkHeight(const Image& image);

} // namespace GuiTest
