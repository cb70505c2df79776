// Calls DialogProbe.cs through the runtime the library runs.
#include "DialogProbe.h"

#include <ManagedAccess.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace GuiTest {
namespace {

// Asks a managed helper class about a shown dialog and acts on the answers with xdotool. Queries
// go through Call, which returns the helper's answer as text that Probe, ParseRect and TreeNodes
// take apart. Clicks and typing first look up the target's current screen rectangle, then send
// pointer and key events through a shell command. A true result means that the target was found
// and the tool succeeded, not that the dialog has reacted, so callers wait for the effect
// themselves.
constexpr const char* kClass = "Corvane2GuiTest.DialogProbe";

// Arguments are laid out as the texts, then the number, then the flag, so the managed method must
// take its parameters in that order. There is room for four in all.
std::string Call(const char* method, std::initializer_list<std::string> texts, const int* number = nullptr,
                 const bool* flag = nullptr)
{
    Corvane2Support::LoadHelpers(CORVANE2_DIALOG_PROBE_ASSEMBLY);
    void* args[4] = {};
    int n = 0;
    for (const std::string& t : texts)
        args[n++] = Corvane2Support::NewString(t);
    // Strings are passed as objects, but a number or flag is passed by its address. These copies
    // live until the call below returns.
    int numberCopy = number ? *number : 0;
    bool flagCopy = flag ? *flag : false;
    if (number)
        args[n++] = &numberCopy;
    if (flag)
        args[n++] = &flagCopy;
    return Corvane2Support::Utf8(Corvane2Support::InvokeHelper(kClass, method, n, args));
}

// Expects x, y, width and height separated by blanks. An answer with fewer numbers, such as an
// empty one, gives nullopt.
std::optional<Rect> ParseRect(const std::string& text)
{
    std::istringstream in(text);
    Rect r{};
    if (!(in >> r.x >> r.y >> r.width >> r.height))
        return std::nullopt;
    return r;
}

// The arguments pass through the shell, so free text must arrive already quoted. A tool that hangs
// is ended after 10 seconds and, like any exit status but 0, gives false.
bool Tool(const std::string& arguments)
{
    const std::string command = "timeout 10 xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A click at (x, y) of the screen.
bool ClickScreenAt(int x, int y)
{
    return Tool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

bool ClickScreen(const Rect& r)
{
    return ClickScreenAt(r.x + r.width / 2, r.y + r.height / 2);
}

} // namespace

// Reads an answer of the form "1 1 40 60 80 24|OK": enabled, visible, the rectangle, then the
// text.
std::optional<ControlState> Probe(const std::string& title, const std::string& name)
{
    const std::string answer = Call("Describe", {title, name});
    // The first bar ends the numbers, so the control's text may hold bars of its own. An answer
    // without a bar counts as no such control.
    const std::size_t bar = answer.find('|');
    if (bar == std::string::npos)
        return std::nullopt;
    std::istringstream in(answer.substr(0, bar));
    int enabled = 0, visible = 0;
    ControlState state;
    if (!(in >> enabled >> visible >> state.screen.x >> state.screen.y >> state.screen.width >> state.screen.height))
        return std::nullopt;
    state.enabled = enabled != 0;
    state.visible = visible != 0;
    state.text = answer.substr(bar + 1);
    return state;
}

std::optional<Rect> TabRect(const std::string& title, const std::string& name, int index)
{
    return ParseRect(Call("TabRect", {title, name}, &index));
}

std::string TabTexts(const std::string& title, const std::string& name)
{
    return Call("TabTexts", {title, name});
}

std::string FocusedControl(const std::string& title)
{
    return Call("Focused", {title});
}

std::string DescribeLayout(const std::string& title)
{
    return Call("Layout", {title});
}

// The null pointer leaves out the number, which makes the flag the method's second argument.
std::string LayoutProblems(const std::string& title, bool atMinimumSize)
{
    return Call("LayoutProblems", {title}, nullptr, &atMinimumSize);
}

// Looks once and does not wait: a control that is not visible yet gives false.
bool ClickControl(const std::string& title, const std::string& name)
{
    const std::optional<ControlState> state = Probe(title, name);
    return state && state->visible && ClickScreen(state->screen);
}

bool TypeIntoControl(const std::string& title, const std::string& name, const std::string& text)
{
    const std::optional<ControlState> state = Probe(title, name);
    if (!state || !state->visible)
        return false;
    for (char c : text) {
        // The cast matters because isalnum is undefined for negative values other than EOF. The
        // check comes before the click, so a refused text leaves the control untouched.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ' ')
            return false;  // the text goes into a single-quoted shell word
    }
    // Clicks a third of the way in from the left: x 30 and width 90 give 60. ctrl+a selects the
    // old content so that the typing replaces it, and the first step that fails keeps the later
    // ones from running.
    return ClickScreenAt(state->screen.x + state->screen.width / 3, state->screen.y + state->screen.height / 2) &&
           Tool("key ctrl+a type --delay 20 '" + text + "'") && Tool("key Return");
}

bool ClickTab(const std::string& title, const std::string& name, int index)
{
    const std::optional<Rect> r = TabRect(title, name, index);
    return r && ClickScreen(*r);
}

// An absent control and one with empty text both give "". Use Probe to tell them apart.
std::string TextOf(const std::string& title, const std::string& name)
{
    const std::optional<ControlState> state = Probe(title, name);
    return state ? state->text : std::string();
}

std::vector<TreeNodeState> TreeNodes(const std::string& title, const std::string& tree)
{
    std::vector<TreeNodeState> nodes;
    std::istringstream lines(Call("TreeNodes", {title, tree}));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            // An empty last field is kept, so a node without a tip still has its six fields.
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Checked before the fields up to fields[5] are used; a shorter line is left out of the
        // result.
        if (fields.size() < 6)
            continue;
        TreeNodeState node;
        node.depth = std::atoi(fields[0].c_str());
        node.name = fields[1];
        node.grey = fields[2] == "1";
        // The rectangle is a single field with blanks inside. If it cannot be read, the node is
        // still listed, with an all-zero rectangle.
        node.screen = ParseRect(fields[3]).value_or(Rect{});
        node.text = fields[4];
        node.tip = fields[5];
        nodes.push_back(node);
    }
    return nodes;
}

// Reads the whole tree anew on each call and returns a copy of the first node with that name.
std::optional<TreeNodeState> TreeNode(const std::string& title, const std::string& tree, const std::string& node)
{
    for (const TreeNodeState& n : TreeNodes(title, tree))
        if (n.name == node)
            return n;
    return std::nullopt;
}

bool ClickTreeNode(const std::string& title, const std::string& tree, const std::string& node)
{
    // Scrolling comes first because it can move the nodes; a rectangle read earlier might no
    // longer fit.
    if (Call("ScrollToNode", {title, tree, node}) != "1")
        return false;
    // The click goes at most 12 pixels into the text: a node 100 wide is hit at 12, one 10 wide at
    // 5, so a short text is not overshot.
    const std::optional<TreeNodeState> n = TreeNode(title, tree, node);
    // Inside the node's text, a little from its left end.
    return n && ClickScreenAt(n->screen.x + std::min(12, n->screen.width / 2), n->screen.y + n->screen.height / 2);
}

// Works like TypeIntoControl but takes more characters, because it escapes the quote instead of
// refusing it.
bool TypeTextInto(const std::string& title, const std::string& name, const std::string& text)
{
    const std::optional<ControlState> state = Probe(title, name);
    if (!state || !state->visible)
        return false;
    std::string quoted;
    for (char c : text) {
        // Refuses control characters, tabs and line breaks included, and anything beyond ASCII,
        // whether char is signed or not.
        if (c < 0x20 || c > 0x7e)
            return false;
        // A single-quoted shell word cannot hold a quote, so the word is closed, an escaped quote
        // added and the word reopened: it's becomes it'\''s.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return ClickScreenAt(state->screen.x + state->screen.width / 3, state->screen.y + state->screen.height / 2) &&
           Tool("key ctrl+a type --delay 20 '" + quoted + "'") && Tool("key Return");
}

} // namespace GuiTest
