// Reads a dialog's layout through the probe (DialogProbe.cs, Layout) and checks it.
#include "DialogLayout.h"

#include "DialogProbe.h"

#include <cstdlib>
#include <sstream>

namespace GuiTest {
namespace {

// Turns the probe's tab-separated text report of a dialog into a DialogLayout and answers
// questions about it. ReadLayout fetches the report by the window's title, splits each line with
// this helper and fills the vectors by the line's first field. WaitLayout repeats that read until
// a condition holds, and Find, Centre, Cell and Rows look things up in the result. LayoutProblems
// compares the stored rectangles and sizes with what the texts need. InkHeight stands apart: it
// measures drawn text in a captured image.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Text that does not start with a number gives 0, so a malformed field does not stop the reading.
int Number(const std::string& text) { return std::atoi(text.c_str()); }

// Takes four fields in the order x, y, width, height. The caller must have checked that the line
// has at least first + 4 fields.
Box BoxOf(const std::vector<std::string>& f, std::size_t first)
{
    return {Number(f[first]), Number(f[first + 1]), Number(f[first + 2]), Number(f[first + 3])};
}

// Size first, then place: a box 80 wide and 24 high at (10, 5) reads "80x24+10+5".
std::string Describe(const Box& b)
{
    std::ostringstream text;
    text << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
    return text.str();
}

} // namespace

// The first control of that name wins. The pointer goes into this layout's own vector, so it is
// good only while the layout lives and its controls are unchanged.
const LaidOutControl* DialogLayout::Find(const std::string& name) const
{
    for (const LaidOutControl& c : controls) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

std::pair<int, int> DialogLayout::Centre(const std::string& name) const
{
    const LaidOutControl* c = Find(name);
    if (c == nullptr) {
        return {-1, -1};
    }
    // Halves are cut to whole pixels: x 10 and width 25 give 10 + 12 = 22.
    return {c->bounds.x + c->bounds.width / 2, c->bounds.y + c->bounds.height / 2};
}

std::optional<std::string> DialogLayout::Cell(const std::string& list, int row, const std::string& header) const
{
    // Stays -1 when the list has no such header, and then no cell with a column of 0 or more can
    // match, which leads to nullopt. With a repeated header the last such column counts.
    int column = -1;
    for (const ListColumn& c : columns) {
        if (c.list == list && c.header == header) {
            column = c.index;
        }
    }
    for (const ListCell& c : cells) {
        if (c.list == list && c.row == row && c.column == column) {
            return c.text;
        }
    }
    return std::nullopt;
}

// The pointers go into this layout's rows, in the report's order, and share its lifetime. An
// unknown list gives an empty vector.
std::vector<const ListRow*> DialogLayout::Rows(const std::string& list) const
{
    std::vector<const ListRow*> result;
    for (const ListRow& r : rows) {
        if (r.list == list) {
            result.push_back(&r);
        }
    }
    return result;
}

std::optional<DialogLayout> ReadLayout(const Window& window, std::string* error)
{
    const std::string report = DescribeLayout(window.title);
    if (report.empty()) {
        *error = "no shown dialog is titled \"" + window.title + "\"";
        return std::nullopt;
    }
    DialogLayout layout;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = Fields(line);
        // Fields returns at least one field even for an empty line, so f[0] exists. Each branch
        // first checks the count its highest index needs (f[2] here, so 3). Shorter lines and
        // unknown tags are skipped.
        if (f[0] == "size" && f.size() >= 3) {
            layout.width = Number(f[1]);
            layout.height = Number(f[2]);
        } else if (f[0] == "control" && f.size() >= 15) {
            LaidOutControl c;
            c.name = f[1];
            c.bounds = BoxOf(f, 2);
            c.client = BoxOf(f, 6);
            // Used as an identity only: LayoutProblems compares it for equality to tell siblings.
            c.parent = std::strtoul(f[10].c_str(), nullptr, 10);
            c.neededWidth = Number(f[11]);
            c.neededHeight = Number(f[12]);
            c.enabled = f[13] == "1";
            c.text = f[14];
            layout.controls.push_back(c);
        } else if (f[0] == "column" && f.size() >= 7) {
            // The header is the line's last field but the struct's second member, hence f[6]
            // before the numbers. The numbers follow as index, left, width and needed width.
            layout.columns.push_back({f[1], f[6], Number(f[2]), Number(f[3]), Number(f[4]), Number(f[5])});
        } else if (f[0] == "cell" && f.size() >= 6) {
            // Same pattern: the text comes last in the line, and the numbers are row, column and
            // needed width.
            layout.cells.push_back({f[1], f[5], Number(f[2]), Number(f[3]), Number(f[4])});
        } else if (f[0] == "row" && f.size() >= 8) {
            ListRow r;
            r.list = f[1];
            r.row = Number(f[2]);
            r.bounds = BoxOf(f, 3);
            r.checked = f[7] == "1";
            layout.rows.push_back(r);
        } else if (f[0] == "focus" && f.size() >= 2) {
            layout.focus = f[1];
        }
    }
    return layout;
}

std::optional<DialogLayout> WaitLayout(const Window& window,
                                       const std::function<bool(const DialogLayout&)>& condition,
                                       Clock::duration timeout, std::string* error)
{
    // Holds the latest reading only. A failed read empties it again, which is how the code below
    // tells a dialog that is gone from one in the wrong state.
    std::optional<DialogLayout> last;
    const bool reached = WaitUntil([&] {
        last = ReadLayout(window, error);
        return last && condition(*last);
    }, timeout);
    // Without a last reading, the message ReadLayout put in *error stands, and the empty optional
    // is returned below.
    if (!reached && last) {
        *error = "the dialog's layout did not come to the awaited state in time";
        return std::nullopt;
    }
    return last;
}

std::vector<std::string> LayoutProblems(const DialogLayout& layout)
{
    std::vector<std::string> problems;
    // Bounds are measured from the dialog window's origin, so the dialog itself starts at (0, 0).
    const Box dialog{0, 0, layout.width, layout.height};
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const LaidOutControl& c = layout.controls[i];
        const Box& b = c.bounds;
        // Touching the edge is allowed: in a dialog 300 wide, x 200 with width 100 ends at 300 and
        // passes, while width 101 is reported.
        if (b.x < 0 || b.y < 0 || b.Right() > dialog.width || b.Bottom() > dialog.height) {
            problems.push_back(c.name + " (" + Describe(b) + ") lies outside the dialog (" +
                               Describe(dialog) + ")");
        }
        // A control that reported no need has 0 here and so passes.
        if (c.neededWidth > b.width || c.neededHeight > b.height) {
            problems.push_back(c.name + " \"" + c.text + "\" is " + Describe(b) + " but its text needs " +
                               std::to_string(c.neededWidth) + "x" + std::to_string(c.neededHeight));
        }
        // Starting after i looks at each pair once and keeps a control from being compared with
        // itself.
        for (std::size_t j = i + 1; j < layout.controls.size(); ++j) {
            const LaidOutControl& o = layout.controls[j];
            // Only siblings count, because a control naturally covers the same area as the one
            // holding it. Boxes that merely share an edge do not overlap.
            if (o.parent == c.parent && b.Overlaps(o.bounds)) {
                problems.push_back(c.name + " (" + Describe(b) + ") overlaps " + o.name + " (" +
                                   Describe(o.bounds) + ")");
            }
        }
    }
    for (const ListColumn& column : layout.columns) {
        if (column.neededWidth > column.width) {
            problems.push_back(column.list + " column \"" + column.header + "\" is " +
                               std::to_string(column.width) + " wide but its header needs " +
                               std::to_string(column.neededWidth));
        }
        // Each cell that is too wide gets its own sentence, in addition to one for the header.
        for (const ListCell& cell : layout.cells) {
            if (cell.list == column.list && cell.column == column.index && cell.neededWidth > column.width) {
                problems.push_back(column.list + " column \"" + column.header + "\" is " +
                                   std::to_string(column.width) + " wide but row " + std::to_string(cell.row) +
                                   " \"" + cell.text + "\" needs " + std::to_string(cell.neededWidth));
            }
        }
    }
    return problems;
}

int InkHeight(const Image& image)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Three bytes a pixel, row after row, red first: with width 10, the pixel x 5, y 2
            // starts at byte 3 * 25 = 75. The cast makes the multiplication run in size_t rather
            // than int.
            if (image.rgb[3 * (static_cast<std::size_t>(y) * image.width + x)] < 128) {
                if (top < 0) {
                    top = y;
                }
                bottom = y;
                // One dark pixel settles the row, so the rest of it need not be read.
                break;
            }
        }
    }
    // Both end rows count: ink from row 4 to row 9 is 6 high. Light rows between them are
    // included.
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace GuiTest
