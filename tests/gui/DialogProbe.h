// The GUI tests' read-back of a shown dialog beyond its pixels (DialogProbe.cs, run in this
// process's runtime on the dialogs' UI thread): a control's state and screen place by name, a
// tab's place, the whole layout (DialogLayout.h), and the layout's problems.
#pragma once

#include "GuiFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace GuiTest {

struct ControlState {
    bool enabled = false;
    bool visible = false;
    Rect screen{};       // on the screen
    std::string text;
};

/// The named control of the dialog titled `title`, or nullopt when there is none.
std::optional<ControlState> Probe(const std::string& title, const std::string& name);
/// The screen rectangle of tab `index` of the named tab control.
std::optional<Rect> TabRect(const std::string& title, const std::string& name, int index);
/// The texts of the named tab control's tabs, one a line.
std::string TabTexts(const std::string& title, const std::string& name);
/// The name of the control with the keyboard focus ("" when none).
std::string FocusedControl(const std::string& title);
/// The layout of the dialog titled `title` as DialogProbe.cs Layout gives it ("" when there is no
/// such dialog shown); DialogLayout.h reads it.
std::string DescribeLayout(const std::string& title);
/// The layout problems of the dialog on each of its pages ("" when none).
std::string LayoutProblems(const std::string& title, bool atMinimumSize);

struct TreeNodeState {
    int depth = 0;
    std::string name;    // the node's name (a feature's name in the feature tree)
    bool grey = false;   // drawn in the disabled text colour
    Rect screen{};
    std::string text;
    std::string tip;
};

/// The shown nodes (parents expanded) of the named tree view, in display order.
std::vector<TreeNodeState> TreeNodes(const std::string& title, const std::string& tree);
/// The shown node named `node`, or nullopt.
std::optional<TreeNodeState> TreeNode(const std::string& title, const std::string& tree, const std::string& node);
/// Scrolls the tree until the node is in view and clicks it; false when there is no such node.
bool ClickTreeNode(const std::string& title, const std::string& tree, const std::string& node);
/// Clicks the control, selects its text with ctrl+a, types `text` (any printable ASCII) and presses Return.
bool TypeTextInto(const std::string& title, const std::string& name, const std::string& text);

/// A click in the middle of the named control (it must be visible); false if it is not.
bool ClickControl(const std::string& title, const std::string& name);
/// Selects the control's text with a click, ctrl+a, types `text` and presses Return.
bool TypeIntoControl(const std::string& title, const std::string& name, const std::string& text);
/// A click on tab `index` of the named tab control.
bool ClickTab(const std::string& title, const std::string& name, int index);
/// The named control's text ("" when there is none).
std::string TextOf(const std::string& title, const std::string& name);

} // namespace GuiTest
