#include "HostDriver.h"

#include "WindowManager.h"
#include "XSession.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace HostDriver {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::atomic<int> g_failures{0};
// The control dialog while it runs modally, and what its IsVisible answered from the host's
// handler meanwhile (-1: not asked).
std::atomic<Corvane2::CameraControlDlg*> g_modal{nullptr};
std::atomic<int> g_visibleFromHandler{-1};

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        ++g_failures;
        std::printf("FAIL: %s\n", what.c_str());
    } else {
        std::printf("ok: %s\n", what.c_str());
    }
    std::fflush(stdout);
}

// Errors on the observer's own connection (a window that went away between two requests) are
// answered here instead of ending the process.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The observer: an X client of its own, as a window manager or a test tool is.
class Observer {
public:
    Observer() : m_display(XOpenDisplay(nullptr))
    {
        if (m_display == nullptr) {
            std::fprintf(stderr, "cannot open the display\n");
            std::exit(2);
        }
        XSetErrorHandler(IgnoreErrors);
        m_root = DefaultRootWindow(m_display);
    }
    ~Observer() { XCloseDisplay(m_display); }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    Display* display() const { return m_display; }
    Window root() const { return m_root; }
    Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }

    // Holds the server while a walk through the window tree runs: no window goes away in the
    // middle, so no request fails (the process's X error handler belongs to WinForms, which
    // reports every error it is handed).
    class Grab {
    public:
        explicit Grab(Observer& x) : m_x(x)
        {
            if (m_x.m_grabs++ == 0) {
                XGrabServer(m_x.m_display);
            }
        }
        ~Grab()
        {
            if (--m_x.m_grabs == 0) {
                XUngrabServer(m_x.m_display);
                XFlush(m_x.m_display);
            }
        }
        Grab(const Grab&) = delete;
        Grab& operator=(const Grab&) = delete;

    private:
        Observer& m_x;
    };

    // The ancestor of window that is a child of the root: the window manager's frame, or the
    // client itself without one; 0 when window is no window.
    Window TopLevel(Window window)
    {
        Window current = window;
        for (;;) {
            Window parent = ParentOf(current);
            if (parent == static_cast<Window>(-1)) {
                return 0;
            }
            if (parent == m_root || parent == 0) {
                return current;
            }
            current = parent;
        }
    }

    // The client window that holds or frames window, the ICCCM way: the window itself or its
    // nearest ancestor with WM_STATE, else the first window with WM_STATE inside its top-level
    // (a frame), else (no window manager) the top-level itself.
    Window ClientOf(Window window)
    {
        Grab grab(*this);
        const Window top = TopLevel(window);
        if (top == 0) {
            return 0;
        }
        for (Window current = window; current != 0 && current != m_root; current = ParentOf(current)) {
            if (Has(current, "WM_STATE")) {
                return current;
            }
            if (current == top) {
                break;
            }
        }
        std::vector<Window> pending{top};
        for (std::size_t i = 0; i < pending.size(); ++i) {
            for (Window child : Children(pending[i])) {
                if (Has(child, "WM_STATE")) {
                    return child;
                }
                pending.push_back(child);
            }
        }
        return top;
    }

    std::vector<Window> Children(Window window)
    {
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<Window> windows;
        if (XQueryTree(m_display, window, &rootOut, &parent, &children, &count) != 0 && children != nullptr) {
            windows.assign(children, children + count);
            XFree(children);
        }
        return windows;
    }

    // Top-level windows, bottom to top.
    std::vector<Window> Stack() { return Children(m_root); }

    // Whether a window manager runs: the root names its check window (EWMH).
    bool Managed() { return !Windows(m_root, "_NET_SUPPORTING_WM_CHECK").empty(); }

    // The clients bottom to top: the window manager's _NET_CLIENT_LIST_STACKING, or without
    // one the root's children.
    std::vector<Window> ClientStacking()
    {
        return Managed() ? Windows(m_root, "_NET_CLIENT_LIST_STACKING") : Stack();
    }

    // The client holding the keyboard focus (0: none).
    Window FocusedClient()
    {
        Grab grab(*this);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == m_root) {
            return 0;
        }
        return ClientOf(focus);
    }

    // The client the window manager calls active (0 without a window manager).
    Window ActiveClient()
    {
        const std::vector<unsigned long> active = Windows(m_root, "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active[0];
    }

    // Gives client the focus as the user does: through the window manager (as a pager or a click
    // asks it), or without one directly.
    bool Activate(Window client)
    {
        if (Managed()) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = client;
            event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2; // from a pager: the user's request
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            XSetInputFocus(m_display, client, RevertToPointerRoot, CurrentTime);
        }
        XSync(m_display, False);
        return GuiTest::WaitUntil([&] { return FocusedClient() == client; }, 3s);
    }

    // Moves client's frame to (x, y), as a program that places its window does (the window
    // manager is asked through the ConfigureRequest), and waits until it is there.
    void Move(Window client, int x, int y)
    {
        XSizeHints hints{};
        long supplied = 0;
        XGetWMNormalHints(m_display, client, &hints, &supplied);
        hints.flags |= USPosition;
        XSetWMNormalHints(m_display, client, &hints);
        XMoveWindow(m_display, client, x, y);
        XSync(m_display, False);
        GuiTest::WaitUntil([&] {
            const Geometry g = OnScreen(TopLevel(client));
            return std::abs(g.x - x) <= 1 && std::abs(g.y - y) <= 1;
        }, 3s);
    }

    std::string Title(Window window)
    {
        char* name = nullptr;
        std::string title;
        if (XFetchName(m_display, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
        return title;
    }

    bool Viewable(Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    // A shown window with this title: a top-level, or the client inside a window manager's
    // frame (any depth: frames nest their own windows).
    std::optional<Window> FindShown(const std::string& title)
    {
        Grab grab(*this);
        std::vector<Window> pending = Stack();
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const Window w = pending[i];
            if (!Viewable(w)) {
                continue;
            }
            if (Title(w) == title) {
                return w;
            }
            if (i < 4096) {
                for (Window child : Children(w)) {
                    pending.push_back(child);
                }
            }
        }
        return std::nullopt;
    }

    std::optional<Window> WaitShown(const std::string& title, Clock::duration timeout)
    {
        const auto end = Clock::now() + timeout;
        do {
            if (auto w = FindShown(title)) {
                return w;
            }
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < end);
        return std::nullopt;
    }

    bool WaitGone(const std::string& title, Clock::duration timeout)
    {
        const auto end = Clock::now() + timeout;
        do {
            if (!FindShown(title)) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < end);
        return false;
    }

    Geometry OnScreen(Window window)
    {
        Geometry g;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_display, window, &attributes) == 0) {
            return g;
        }
        Window child = 0;
        XTranslateCoordinates(m_display, window, m_root, 0, 0, &g.x, &g.y, &child);
        g.width = attributes.width;
        g.height = attributes.height;
        return g;
    }

    Window TransientFor(Window window)
    {
        Window parent = 0;
        return XGetTransientForHint(m_display, window, &parent) != 0 ? parent : 0;
    }

    bool Has(Window window, const char* property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom atom = XInternAtom(m_display, property, True);
        if (atom == None ||
            XGetWindowProperty(m_display, window, atom, 0, 0, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success) {
            return false;
        }
        if (data != nullptr) {
            XFree(data);
        }
        return type != None;
    }

    // A property of 32-bit items (atoms, windows, cardinals); empty when it is not set.
    std::vector<unsigned long> Longs(Window window, const char* property, Atom type)
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(m_display, window, Intern(property), 0, 1024, False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            if (format == 32) {
                const auto* items = reinterpret_cast<const unsigned long*>(data);
                values.assign(items, items + count);
            }
            XFree(data);
        }
        return values;
    }
    std::vector<unsigned long> Windows(Window window, const char* property)
    {
        return Longs(window, property, XA_WINDOW);
    }
    std::vector<unsigned long> Atoms(Window window, const char* property)
    {
        return Longs(window, property, XA_ATOM);
    }

    std::string AtomName(unsigned long atom)
    {
        if (atom == 0) {
            return "none";
        }
        char* name = XGetAtomName(m_display, atom);
        std::string text = name != nullptr ? name : "?";
        if (name != nullptr) {
            XFree(name);
        }
        return text;
    }

    bool HasState(Window window, const char* state)
    {
        const std::vector<unsigned long> atoms = Atoms(window, "_NET_WM_STATE");
        return std::find(atoms.begin(), atoms.end(), Intern(state)) != atoms.end();
    }

    unsigned long PixelAt(int x, int y)
    {
        XImage* image = XGetImage(m_display, m_root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return ~0UL;
        }
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    void PressKey(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
    }

    // A left click at (x, y) on the screen, as the user's mouse makes it.
    void Click(int x, int y)
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    // The parent of window: 0 for the root, -1 when window is no window.
    Window ParentOf(Window window)
    {
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_display, window, &rootOut, &parent, &children, &count) == 0) {
            return static_cast<Window>(-1);
        }
        if (children != nullptr) {
            XFree(children);
        }
        return parent;
    }

    Display* m_display;
    Window m_root = 0;
    int m_grabs = 0;
};

std::string Hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// The dialog's client above the owner's in the stacking order of clients (without a window
// manager the top-levels are the clients).
void CheckAbove(Observer& x, Window dialog, Window owner, const std::string& what)
{
    const std::vector<Window> stack = x.ClientStacking();
    const auto at = [&](Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
    const long d = at(dialog), o = at(owner), n = static_cast<long>(stack.size());
    Check(d < n && o < n && d > o, what + ": the dialog is stacked above the owner (positions " + std::to_string(d) +
                                       ", " + std::to_string(o) + " of " + std::to_string(n) + ")");
}

const char* const kDialogClass = "Corvane2GUI";

// What a dialog shown over the owner's client is, seen from outside: its own client window (the
// one with WM_STATE under a window manager) is transient for the owner's client, it is a dialog
// without minimise and maximise in the owner's window group, its WM_CLASS names it, its frame is
// centred over the owner's frame (`centred`) and lies on the screen, and it is stacked above the
// owner.
void CheckDialogWindow(Observer& x, Window dialog, Window owner, const std::string& what,
                       const char* instance, bool centred = true)
{
    const bool managed = x.Managed();
    if (managed) {
        Check(x.Has(dialog, "WM_STATE"), what + ": the dialog's window is the managed client (WM_STATE)");
    }
    const Window transient = x.TransientFor(dialog);
    Check(transient == owner, what + ": the dialog's client is transient for the owner's client (" +
                                  Hex(transient) + ", owner " + Hex(owner) + ", on the frame " +
                                  Hex(x.TransientFor(x.TopLevel(dialog))) + ")");

    // WinForms writes its own type again when it makes a shown form modal; the dialog puts its
    // own back at once (DialogWindow.cs).
    std::vector<unsigned long> type;
    GuiTest::WaitUntil([&] {
        type = x.Atoms(dialog, "_NET_WM_WINDOW_TYPE");
        return !type.empty() && type[0] == x.Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    }, 2s);
    Check(!type.empty() && type[0] == x.Intern("_NET_WM_WINDOW_TYPE_DIALOG"),
          what + ": window type _NET_WM_WINDOW_TYPE_DIALOG (" + x.AtomName(type.empty() ? 0 : type[0]) + ")");

    // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status. With the ALL bit set
    // the other bits name what is taken away.
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kAll = 1, kResize = 2, kMinimize = 8, kMaximize = 16;
    constexpr unsigned long kDecorMinimize = 0x20, kDecorMaximize = 0x40;
    const std::vector<unsigned long> motif = x.Longs(dialog, "_MOTIF_WM_HINTS", x.Intern("_MOTIF_WM_HINTS"));
    const auto granted = [](unsigned long bits) { return (bits & kAll) != 0 ? ~bits : bits; };
    const bool hints = motif.size() >= 3 && (motif[0] & kFunctions) != 0 && (motif[0] & kDecorations) != 0;
    const unsigned long functions = hints ? granted(motif[1]) : ~0UL, decorations = hints ? granted(motif[2]) : ~0UL;
    Check(hints && (functions & (kMinimize | kMaximize)) == 0 &&
              (decorations & (kDecorMinimize | kDecorMaximize)) == 0,
          what + ": _MOTIF_WM_HINTS allow neither minimise nor maximise (" +
              (hints ? "functions " + Hex(motif[1]) + ", decorations " + Hex(motif[2]) : std::string("not set")) + ")");
    const std::vector<unsigned long> allowed = x.Atoms(dialog, "_NET_WM_ALLOWED_ACTIONS");
    const auto allows = [&](const char* action) {
        return std::find(allowed.begin(), allowed.end(), x.Intern(action)) != allowed.end();
    };
    std::string offered;
    for (unsigned long action : allowed) {
        offered += " " + x.AtomName(action);
    }
    // A dialog whose size may change can be resized through the window manager. (The window
    // manager's own menu is its choice: openbox offers minimise for every dialog, whatever the
    // Motif hints ask.)
    XSizeHints size{};
    long supplied = 0;
    XGetWMNormalHints(x.display(), dialog, &size, &supplied);
    const bool fixed = (size.flags & PMinSize) != 0 && (size.flags & PMaxSize) != 0 &&
                       size.min_width == size.max_width && size.min_height == size.max_height;
    if (!fixed) {
        Check((functions & kResize) != 0 && (!managed || allowed.empty() || allows("_NET_WM_ACTION_RESIZE")),
              what + ": a resizable dialog keeps resizing through the window manager (_NET_WM_ALLOWED_ACTIONS:" +
                  offered + ")");
    }

    Window group = 0, expected = owner;
    if (XWMHints* h = XGetWMHints(x.display(), dialog)) {
        group = (h->flags & WindowGroupHint) != 0 ? h->window_group : 0;
        XFree(h);
    }
    if (XWMHints* h = XGetWMHints(x.display(), owner)) {
        if ((h->flags & WindowGroupHint) != 0 && h->window_group != 0) {
            expected = h->window_group;
        }
        XFree(h);
    }
    Check(group == expected, what + ": in the owner's window group (" + Hex(group) + ", owner's " + Hex(expected) + ")");

    XClassHint hint{};
    std::string name, cls;
    if (XGetClassHint(x.display(), dialog, &hint) != 0) {
        name = hint.res_name != nullptr ? hint.res_name : "";
        cls = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    Check(name == instance && cls == kDialogClass,
          what + ": WM_CLASS names the dialog (\"" + name + "\", \"" + cls + "\")");

    Geometry d, p;
    {
        Observer::Grab grab(x);
        d = x.OnScreen(x.TopLevel(dialog));
        p = x.OnScreen(x.TopLevel(owner));
    }
    if (centred) {
        const int dx = (d.x + d.width / 2) - (p.x + p.width / 2);
        const int dy = (d.y + d.height / 2) - (p.y + p.height / 2);
        Check(std::abs(dx) <= 2 && std::abs(dy) <= 2,
              what + ": the dialog's frame is centred over the owner's frame (off by " + std::to_string(dx) +
                  ", " + std::to_string(dy) + ")");
    }
    const Geometry screen = x.OnScreen(x.root());
    Check(d.x >= 0 && d.y >= 0 && d.x + d.width <= screen.width && d.y + d.height <= screen.height,
          what + ": the dialog's frame lies on the screen (" + std::to_string(d.x) + ", " + std::to_string(d.y) +
              ", " + std::to_string(d.width) + " x " + std::to_string(d.height) + ")");
    CheckAbove(x, dialog, owner, what);
}

// The user clicks the owner where no dialog covers it (its drawing area, near its top-left
// corner): the window manager raises and focuses it; the dialog stays above it.
void ClickOwner(Observer& x, Window owner, const Host& host, Window dialog, const std::string& what)
{
    const Geometry p = x.OnScreen(owner);
    x.Click(p.x + host.areaX + 8, p.y + host.areaY + 8);
    std::this_thread::sleep_for(300ms);
    CheckAbove(x, dialog, owner, what + ", after a click on the owner");
}

// After the dialog closed: the keyboard focus is the owner's (and the window manager's active
// window, if one runs).
void CheckFocusBack(Observer& x, Window owner, const std::string& what)
{
    const bool back = GuiTest::WaitUntil([&] {
        return x.FocusedClient() == owner && (!x.Managed() || x.ActiveClient() == owner);
    }, 3s);
    Check(back, what + ": the focus is back on the owner (focus in " + Hex(x.FocusedClient()) + ", active " +
                    Hex(x.ActiveClient()) + ", owner " + Hex(owner) + ")");
}

const std::string kControlTitle = "Toolkit host control";
const std::string kSelectionTitle = "Toolkit host selection";
const char* const kControlInstance = "CameraControlDialog";
const char* const kSelectionInstance = "CameraSelectionDialog";

// Closes a dialog as its user does: gives it the keyboard focus and presses Escape.
void CloseWithEscape(Observer& x, Window dialog)
{
    x.Activate(dialog);
    std::this_thread::sleep_for(100ms);
    x.PressKey(XK_Escape);
}

// The user's side of a modal dialog, on a connection of its own: waits for the dialog titled
// `title` (`appears` names that check), runs `during` on it, then closes it with Escape.
void AnswerModal(const std::string& title, const std::string& appears,
                 const std::function<void(Observer&, Window)>& during)
{
    Observer w;
    std::optional<Window> modal = w.WaitShown(title, 10s);
    Check(modal.has_value(), appears);
    if (!modal) {
        return;
    }
    during(w, *modal);
    CloseWithEscape(w, *modal);
}

// Uncovers the host's drawing area after hiding it under a black window of our own, and waits
// until the host has drawn it again: its colour back on the screen, and DAMAGE reported on its
// window (the server's own background fill never draws the host's colour).
void CheckOwnerRepaints(Observer& x, Window owner, const Host& host, const std::string& what)
{
    Display* d = x.display();
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        Check(false, what + ": the X server has the DAMAGE extension");
        return;
    }
    const Geometry p = x.OnScreen(owner);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
    const Window cover = XCreateWindow(d, x.root(), p.x + host.areaX, p.y + host.areaY, kAreaSize, kAreaSize,
                                       0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, cover);
    XSync(d, False);
    std::this_thread::sleep_for(200ms);
    const int cx = p.x + host.areaX + kAreaSize / 2, cy = p.y + host.areaY + kAreaSize / 2;
    Check(x.PixelAt(cx, cy) == 0, what + ": the cover hides the host's area");
    const Damage damage = XDamageCreate(d, owner, XDamageReportNonEmpty);
    XSync(d, False);
    while (XPending(d) > 0) { // nothing before the uncovering counts
        XEvent e;
        XNextEvent(d, &e);
    }
    XDamageSubtract(d, damage, None, None);
    XDestroyWindow(d, cover);
    XSync(d, False);
    const auto uncovered = Clock::now();
    bool damaged = false, repainted = false;
    const auto end = Clock::now() + 5s;
    while (Clock::now() < end && !(damaged && repainted)) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == damageEvent + XDamageNotify) {
                damaged = true;
                XDamageSubtract(d, damage, None, None);
            }
        }
        repainted = x.PixelAt(cx, cy) == kHostColour;
        std::this_thread::sleep_for(20ms);
    }
    XDamageDestroy(d, damage);
    XSync(d, False);
    Check(damaged, what + ": DAMAGE reported on the main window after it was uncovered");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - uncovered).count();
    Check(repainted, what + ": the main window drew its area again (" + std::to_string(ms) + " ms after uncovering)");
}

void CheckTimerRuns(const Host& host, const std::string& what)
{
    const int before = host.ticks->load();
    std::this_thread::sleep_for(500ms);
    const int ran = host.ticks->load() - before;
    Check(ran >= 5, what + ": the host's timer ran (" + std::to_string(ran) + " ticks in 500 ms, " +
                        std::to_string(500 / kTickMs) + " due)");
}

// A window manager's _NET_WM_PING to the owner while the modal dialog is up: a live client sends
// it back to the root window at once; a frozen one is what desktops mark "not responding".
void CheckAnswersPing(Observer& x, Window owner, const std::string& what)
{
    Display* d = x.display();
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    Atom* supported = nullptr;
    int count = 0;
    bool offers = false;
    if (XGetWMProtocols(d, owner, &supported, &count) != 0) {
        offers = std::find(supported, supported + count, ping) != supported + count;
        XFree(supported);
    }
    Check(offers, what + ": the main window takes _NET_WM_PING");
    if (!offers) {
        return;
    }
    // Where the answer goes: toolkits send it to the root window for SubstructureNotify (GTK)
    // or StructureNotify (Qt) listeners, besides the window manager's SubstructureRedirect.
    XSelectInput(d, x.root(), SubstructureNotifyMask | StructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = owner;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    const long stamp = 424242;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(owner);
    XSendEvent(d, owner, False, NoEventMask, &event);
    XSync(d, False);
    const auto sent = Clock::now();
    bool answered = false;
    while (!answered && Clock::now() - sent < 5s) {
        while (!answered && XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            answered = e.type == ClientMessage && e.xclient.window == x.root() &&
                       static_cast<Atom>(e.xclient.data.l[0]) == ping && e.xclient.data.l[1] == stamp;
        }
        std::this_thread::sleep_for(5ms);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
    XSelectInput(d, x.root(), NoEventMask);
    XSync(d, False);
    Check(answered, what + ": the main window answers _NET_WM_PING (" + std::to_string(ms) + " ms)");
}

// A click on the owner's button while the modal dialog is up: nothing holds the owner's input
// back (a window manager may refuse it the focus, but not the click), so the click reaches the
// owner and its handler runs, inside ShowModal; the dialog stays up, modal, and above the owner.
void CheckClickOnOwner(Observer& x, Window owner, Window modal, const Host& host, const std::string& what)
{
    const Geometry p = x.OnScreen(owner);
    const int before = host.clicks->load();
    x.Click(p.x + host.buttonX, p.y + host.buttonY);
    Check(GuiTest::WaitUntil([&] { return host.clicks->load() > before; }, 5s),
          what + ": a click on the owner's button runs its handler meanwhile");
    Check(g_visibleFromHandler.load() == 1,
          what + ": the handler's IsVisible, called inside ShowModal, answers true");
    Check(x.Viewable(modal), what + ": the dialog stays up after the click on the owner");
    std::this_thread::sleep_for(300ms);
    CheckAbove(x, modal, owner, what + ", after a click on the owner's button");
}

// A top-level window of the driver's own, as another window of the application: at (x, y) on
// the screen, with this process's _NET_WM_PID. Returns its id once it is shown (and managed).
Window MakeOwner(Observer& x, const char* title, int left, int top, int width, int height)
{
    Display* d = x.display();
    const Window w = XCreateSimpleWindow(d, x.root(), left, top, width, height, 0,
                                         BlackPixel(d, DefaultScreen(d)), WhitePixel(d, DefaultScreen(d)));
    XStoreName(d, w, title);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = left;
    hints.y = top;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(d, w, &hints);
    const long pid = getpid();
    XChangeProperty(d, w, x.Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(d, w);
    XSync(d, False);
    GuiTest::WaitUntil([&] { return x.Viewable(w) && (!x.Managed() || x.Has(w, "WM_STATE")); }, 5s);
    return w;
}

} // namespace

bool Loaded(const char* library)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) {
        return false;
    }
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps) != nullptr) {
        found = std::strstr(line, library) != nullptr;
    }
    std::fclose(maps);
    return found;
}

bool StartServer()
{
    std::string error;
    if (GuiTest::StartXServer(&error).empty()) {
        std::fprintf(stderr, "cannot start the X server: %s\n", error.c_str());
        return false;
    }
    if (!StartWindowManager(&error)) {
        std::printf("FAIL: cannot start the window manager: %s\n", error.c_str());
        return false;
    }
    return true;
}

void RunScenario(unsigned long parentWindow, const Host& host)
{
    Observer x;
    const std::string wm = WindowManagerName().empty() ? "no window manager" : WindowManagerName();
    std::printf("window manager: %s\n", wm.c_str());
    std::fflush(stdout);
    // The owner is the toolkit's client window (the one a window manager frames).
    const Window owner = x.ClientOf(parentWindow);
    Check(parentWindow != 0 && owner == parentWindow,
          "the toolkit gives the X id of its main window's client (" + Hex(parentWindow) + ")");
    if (x.Managed()) {
        Check(GuiTest::WaitUntil([&] { return x.Has(owner, "WM_STATE") && x.TopLevel(owner) != owner; }, 5s),
              "the window manager frames the main window");
    }
    // Away from the screen's centre, so that a dialog centred on the screen is seen.
    x.Move(owner, 24, 16);
    {
        const Geometry p = x.OnScreen(x.TopLevel(owner)), screen = x.OnScreen(x.root());
        const int dx = p.x + p.width / 2 - screen.width / 2, dy = p.y + p.height / 2 - screen.height / 2;
        Check(std::abs(dx) > 50 && std::abs(dy) > 50,
              "the main window is away from the screen's centre (off by " + std::to_string(dx) + ", " +
                  std::to_string(dy) + ")");
    }
    {
        // The host has painted its area before anything starts.
        const Geometry p = x.OnScreen(owner);
        const int cx = p.x + host.areaX + kAreaSize / 2, cy = p.y + host.areaY + kAreaSize / 2;
        Check(GuiTest::WaitUntil([&] { return x.PixelAt(cx, cy) == kHostColour; }, 5s),
              "the main window shows its area");
    }

    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(kControlTitle.c_str());

    // Modeless, over the main window, named by its client, by an inner window of the client (as
    // GTK's and Qt's child windows are) and by the window manager's frame.
    Display* d = x.display();
    const Window inner = XCreateSimpleWindow(d, owner, 0, 0, 4, 4, 0, 0, 0);
    XMapWindow(d, inner);
    XSync(d, False);
    struct ParentForm {
        std::string name;
        Window id;
    };
    std::vector<ParentForm> forms = {{"Show(owner's client)", owner}, {"Show(inner window of the owner)", inner}};
    if (x.TopLevel(owner) != owner) {
        forms.push_back({"Show(owner's frame)", x.TopLevel(owner)});
    }
    for (const ParentForm& form : forms) {
        dialog.Show(reinterpret_cast<void*>(form.id));
        std::optional<Window> shown = x.WaitShown(kControlTitle, 10s);
        Check(shown.has_value(), form.name + " shows the control dialog");
        if (shown) {
            // Once the window manager has framed it.
            GuiTest::WaitUntil([&] { return !x.Managed() || (x.Has(*shown, "WM_STATE") && x.TopLevel(*shown) != *shown); }, 3s);
            std::this_thread::sleep_for(100ms);
            CheckDialogWindow(x, *shown, owner, form.name, kControlInstance);
            if (form.id == owner) {
                ClickOwner(x, owner, host, *shown, form.name);
                // The user works in the dialog, then the application hides it.
                x.Activate(*shown);
            }
        }
        Check(dialog.IsVisible(), form.name + ": IsVisible");
        dialog.Hide();
        Check(x.WaitGone(kControlTitle, 5s) && !dialog.IsVisible(), form.name + ": Hide hides it");
        if (form.id == owner) {
            CheckFocusBack(x, owner, form.name + ", Hide");
        }
    }
    XDestroyWindow(d, inner);
    XSync(d, False);

    // Parents that are no window of the display: the dialog comes up without one.
    Window destroyed = XCreateSimpleWindow(d, x.root(), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(d, destroyed);
    XSync(d, False);
    const struct {
        const char* name;
        unsigned long id;
    } badParents[] = {{"0", 0}, {"a destroyed window", destroyed}, {"a garbage number", 0x7FFFFFF0UL}};
    for (const auto& bad : badParents) {
        const std::string what = std::string("Show(") + bad.name + ")";
        dialog.Show(reinterpret_cast<void*>(bad.id));
        std::optional<Window> shown = x.WaitShown(kControlTitle, 10s);
        Check(shown.has_value(), what + " shows the dialog");
        if (shown) {
            Check(x.TransientFor(*shown) == 0, what + ": no parent");
        }
        dialog.Hide();
        Check(x.WaitGone(kControlTitle, 5s), what + ": Hide hides it");
    }

    // Modal, from the button handler, with the main window focused.
    x.Activate(owner);
    {
        std::thread watcher([&] {
            AnswerModal(kControlTitle, "ShowModal shows the control dialog", [&](Observer& w, Window modal) {
                // WinForms marks the window modal on its UI thread around the map: wait for it.
                Check(GuiTest::WaitUntil([&] { return w.HasState(modal, "_NET_WM_STATE_MODAL"); }, 5s),
                      "ShowModal: marked modal for the window manager");
                CheckDialogWindow(w, modal, owner, "ShowModal", kControlInstance);
                if (host.ticks != nullptr) {
                    CheckOwnerRepaints(w, owner, host, "ShowModal");
                    CheckTimerRuns(host, "ShowModal");
                    CheckAnswersPing(w, owner, "ShowModal");
                }
                if (host.clicks != nullptr) {
                    CheckClickOnOwner(w, owner, modal, host, "ShowModal");
                } else {
                    ClickOwner(w, owner, host, modal, "ShowModal");
                }
            });
        });
        const auto started = Clock::now();
        g_modal = &dialog;
        dialog.ShowModal();
        g_modal = nullptr;
        watcher.join();
        Check(Clock::now() - started < 30s && !dialog.IsVisible(), "ShowModal returns once the user closed it");
        CheckFocusBack(x, owner, "ShowModal closed");
    }

    // The selection dialog, modal, closed with Escape: no selection.
    x.Activate(owner);
    {
        Corvane2::CameraSelectionDlg selection;
        selection.SetTitle(kSelectionTitle.c_str());
        std::thread watcher([&] {
            AnswerModal(kSelectionTitle, "the selection dialog appears", [&](Observer& w, Window modal) {
                Check(GuiTest::WaitUntil([&] { return w.HasState(modal, "_NET_WM_STATE_MODAL"); }, 5s),
                      "selection ShowModal: marked modal for the window manager");
                CheckDialogWindow(w, modal, owner, "selection ShowModal", kSelectionInstance);
                if (host.ticks != nullptr) {
                    CheckTimerRuns(host, "selection ShowModal");
                }
                ClickOwner(w, owner, host, modal, "selection ShowModal");
            });
        });
        bool ok = true;
        Corvane2::ZVTGuid guids[8]{};
        unsigned size = 8;
        selection.ShowModal(&ok, guids, &size);
        watcher.join();
        Check(!ok, "the selection dialog closed with Escape answers false");
        CheckFocusBack(x, owner, "selection ShowModal closed");
    }

    // An owner in the screen's corner: the dialog is kept on the screen. Then the owner goes
    // while the dialog is up: the dialog keeps working and closes cleanly.
    {
        const Geometry screen = x.OnScreen(x.root());
        const Window corner = MakeOwner(x, "Corner owner", screen.width - 240, screen.height - 180, 200, 140);
        dialog.Show(reinterpret_cast<void*>(corner));
        std::optional<Window> shown = x.WaitShown(kControlTitle, 10s);
        Check(shown.has_value(), "Show(owner in the corner) shows the dialog");
        if (shown) {
            GuiTest::WaitUntil([&] { return !x.Managed() || x.Has(*shown, "WM_STATE"); }, 3s);
            std::this_thread::sleep_for(100ms);
            CheckDialogWindow(x, *shown, corner, "Show(owner in the corner)", kControlInstance, false);
        }
        XDestroyWindow(d, corner);
        XSync(d, False);
        std::this_thread::sleep_for(300ms);
        Check(shown && x.Viewable(*shown) && dialog.IsVisible(), "the owner destroyed: the dialog stays up");
        dialog.Hide();
        Check(x.WaitGone(kControlTitle, 5s) && !dialog.IsVisible(), "the owner destroyed: Hide hides the dialog");
    }
    {
        const Window gone = MakeOwner(x, "Owner that goes", 300, 200, 800, 600);
        x.Activate(gone);
        std::thread watcher([&] {
            AnswerModal(kControlTitle, "ShowModal over the owner that goes shows the dialog", [&](Observer& w, Window modal) {
                Check(w.TransientFor(modal) == gone, "ShowModal over the owner that goes: transient for it (" +
                                                         Hex(w.TransientFor(modal)) + ")");
                XDestroyWindow(d, gone);
                XSync(d, False);
                std::this_thread::sleep_for(300ms);
                Check(w.Viewable(modal) && dialog.IsVisible(), "the modal dialog's owner destroyed: the dialog stays up");
            });
        });
        const auto started = Clock::now();
        dialog.ShowModal();
        watcher.join();
        Check(Clock::now() - started < 30s && !dialog.IsVisible(),
              "the modal dialog's owner destroyed: the user closes the dialog");
    }
    // The dialog still works afterwards, over the main window.
    dialog.Show(reinterpret_cast<void*>(owner));
    {
        std::optional<Window> shown = x.WaitShown(kControlTitle, 10s);
        Check(shown.has_value(), "after its owners went, Show(parent) shows the dialog");
        if (shown) {
            std::this_thread::sleep_for(300ms);
            Check(x.TransientFor(*shown) == owner, "Show(parent) after the modal runs: transient for the owner's client (" +
                                                     Hex(x.TransientFor(*shown)) + ")");
        }
    }
    dialog.Hide();
    Check(x.WaitGone(kControlTitle, 5s), "after its owners went, Hide hides it");

    Check(!Loaded("libgtk-x11-2.0.so") || host.gtk2Before, "no GTK 2 in the process after the dialogs");
    if (host.gtk3) {
        Check(Loaded("libgtk-3.so"), "GTK 3 is in the process");
    }
}

void RunWaylandScenario(const Host& host)
{
    Observer x; // on XWayland's display
    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(kControlTitle.c_str());
    dialog.Show();
    std::optional<Window> shown = x.WaitShown(kControlTitle, 20s);
    Check(shown.has_value(), "Show() shows the control dialog through XWayland");
    dialog.Hide();
    Check(x.WaitGone(kControlTitle, 5s) && !dialog.IsVisible(), "Hide hides it");
    std::thread watcher([&] {
        Observer w;
        std::optional<Window> modal = w.WaitShown(kControlTitle, 20s);
        Check(modal.has_value(), "ShowModal shows the control dialog through XWayland");
        if (!modal) {
            dialog.Hide(); // ends the modal run, so the failure is reported instead of a hang
            return;
        }
        if (host.ticks != nullptr) {
            CheckTimerRuns(host, "ShowModal on Wayland");
        }
        // XWayland under a headless compositor does not deliver synthetic keys to its clients:
        // the application closes the dialog instead, from another thread, as it may.
        dialog.Hide();
    });
    dialog.ShowModal();
    watcher.join();
    Check(!dialog.IsVisible(), "ShowModal returns once the user closed it");
}

void ClickedDuringScenario()
{
    if (Corvane2::CameraControlDlg* modal = g_modal.load()) {
        g_visibleFromHandler = modal->IsVisible() ? 1 : 0;
    }
}

int Failures()
{
    return g_failures.load();
}

int Finish(const char* hostName)
{
    const int failures = Failures();
    std::printf("%s: %s (%d failed checks)\n", hostName, failures == 0 ? "passed" : "FAILED", failures);
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

} // namespace HostDriver
