#include "HostDriver.h"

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

    // The top-level (child of the root) that holds window; 0 when window is no window.
    Window TopLevel(Window window)
    {
        Window current = window;
        for (;;) {
            Window rootOut = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(m_display, current, &rootOut, &parent, &children, &count) == 0) {
                return 0;
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == m_root || parent == 0) {
                return current;
            }
            current = parent;
        }
    }

    // Top-level windows, bottom to top.
    std::vector<Window> Stack()
    {
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<Window> windows;
        if (XQueryTree(m_display, m_root, &rootOut, &parent, &children, &count) != 0 &&
            children != nullptr) {
            windows.assign(children, children + count);
            XFree(children);
        }
        return windows;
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
    // frame (XWayland's window manager reparents every window).
    std::optional<Window> FindShown(const std::string& title)
    {
        for (Window w : Stack()) {
            if (!Viewable(w)) {
                continue;
            }
            if (Title(w) == title) {
                return w;
            }
            Window rootOut = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(m_display, w, &rootOut, &parent, &children, &count) == 0 || children == nullptr) {
                continue;
            }
            std::optional<Window> found;
            for (unsigned i = 0; i < count && !found; ++i) {
                if (Viewable(children[i]) && Title(children[i]) == title) {
                    found = children[i];
                }
            }
            XFree(children);
            if (found) {
                return found;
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

    bool HasState(Window window, const char* state)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom wanted = XInternAtom(m_display, state, False);
        bool found = false;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_STATE", False),
                               0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            found = std::find(atoms, atoms + count, wanted) != atoms + count;
            XFree(data);
        }
        return found;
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

private:
    Display* m_display;
    Window m_root = 0;
};

// A dialog shown with `parent` for its parent: transient for the parent's top-level, centred over
// it (as the toolkits place their dialogs), and stacked above it.
void CheckOverParent(Observer& x, Window dialog, Window parent, const std::string& what)
{
    const Window parentTop = x.TopLevel(parent);
    Check(x.TransientFor(dialog) == parentTop, what + ": transient for the main window");
    const Geometry d = x.OnScreen(dialog);
    const Geometry p = x.OnScreen(parentTop);
    const int dx = (d.x + d.width / 2) - (p.x + p.width / 2);
    const int dy = (d.y + d.height / 2) - (p.y + p.height / 2);
    Check(std::abs(dx) <= 2 && std::abs(dy) <= 2,
          what + ": centred over the main window (off by " + std::to_string(dx) + ", " +
              std::to_string(dy) + ")");
    const std::vector<Window> stack = x.Stack();
    const auto at = [&](Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
    Check(at(dialog) > at(parentTop), what + ": stacked above the main window");
}

const std::string kControlTitle = "Toolkit host control";
const std::string kSelectionTitle = "Toolkit host selection";

// Closes a dialog as its user does: gives it the keyboard focus and presses Escape.
void CloseWithEscape(Observer& x, Window dialog)
{
    XSetInputFocus(x.display(), dialog, RevertToPointerRoot, CurrentTime);
    XSync(x.display(), False);
    std::this_thread::sleep_for(100ms);
    x.PressKey(XK_Escape);
}

// Gives the keyboard focus to the top-level window holding `window`, as a click on it does
// through the window manager (there is none here).
void FocusTopLevel(Observer& x, Window window)
{
    XSetInputFocus(x.display(), x.TopLevel(window), RevertToPointerRoot, CurrentTime);
    XSync(x.display(), False);
}

// The user's side of a modal dialog, on a connection of its own: waits for the dialog titled
// `title` (`appears` names that check), checks that it sits over parent, runs `during` on it,
// then closes it with Escape.
void AnswerModal(const std::string& title, Window parent, const std::string& what,
                 const std::string& appears, const std::function<void(Observer&, Window)>& during)
{
    Observer w;
    std::optional<Window> modal = w.WaitShown(title, 10s);
    Check(modal.has_value(), appears);
    if (!modal) {
        return;
    }
    CheckOverParent(w, *modal, parent, what);
    during(w, *modal);
    CloseWithEscape(w, *modal);
}

// Uncovers the host's drawing area after hiding it under a black window of our own, and waits
// until the host has drawn it again: its colour back on the screen, and DAMAGE reported on its
// window (the server's own background fill never draws the host's colour).
void CheckOwnerRepaints(Observer& x, Window parentTop, const Host& host, const std::string& what)
{
    Display* d = x.display();
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        Check(false, what + ": the X server has the DAMAGE extension");
        return;
    }
    const Geometry p = x.OnScreen(parentTop);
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
    const Damage damage = XDamageCreate(d, parentTop, XDamageReportNonEmpty);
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
void CheckAnswersPing(Observer& x, Window parentTop, const std::string& what)
{
    Display* d = x.display();
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    Atom* supported = nullptr;
    int count = 0;
    bool offers = false;
    if (XGetWMProtocols(d, parentTop, &supported, &count) != 0) {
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
    event.xclient.window = parentTop;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    const long stamp = 424242;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(parentTop);
    XSendEvent(d, parentTop, False, NoEventMask, &event);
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
// back (there is no window manager here, and with one the owner still gets it unless the window
// manager itself refuses), so the click reaches the owner and its handler runs, inside ShowModal;
// the dialog stays up, modal.
void CheckClickOnOwner(Observer& x, Window parentTop, Window modal, const Host& host,
                       const std::string& what)
{
    const Geometry p = x.OnScreen(parentTop);
    const int before = host.clicks->load();
    Display* d = x.display();
    XTestFakeMotionEvent(d, DefaultScreen(d), p.x + host.buttonX, p.y + host.buttonY, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    Check(GuiTest::WaitUntil([&] { return host.clicks->load() > before; }, 5s),
          what + ": a click on the owner's button runs its handler meanwhile");
    Check(g_visibleFromHandler.load() == 1,
          what + ": the handler's IsVisible, called inside ShowModal, answers true");
    Check(x.Viewable(modal), what + ": the dialog stays up after the click on the owner");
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
    return true;
}

void RunScenario(unsigned long parentWindow, const Host& host)
{
    const Window parent = parentWindow;
    Observer x;
    Check(parent != 0 && x.TopLevel(parent) != 0, "the toolkit gives an X window id for the main window");
    {
        // The host has painted its area before anything starts.
        const Geometry p = x.OnScreen(x.TopLevel(parent));
        const int cx = p.x + host.areaX + kAreaSize / 2, cy = p.y + host.areaY + kAreaSize / 2;
        Check(GuiTest::WaitUntil([&] { return x.PixelAt(cx, cy) == kHostColour; }, 5s),
              "the main window shows its area");
    }

    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(kControlTitle.c_str());

    // Modeless, over the main window.
    dialog.Show(reinterpret_cast<void*>(parent));
    std::optional<Window> shown = x.WaitShown(kControlTitle, 10s);
    Check(shown.has_value(), "Show(parent) shows the control dialog");
    if (shown) {
        CheckOverParent(x, *shown, parent, "Show(parent)");
    }
    Check(dialog.IsVisible(), "IsVisible after Show(parent)");
    dialog.Hide();
    Check(x.WaitGone(kControlTitle, 5s) && !dialog.IsVisible(), "Hide hides it");

    // Parents that are no window of the display: the dialog comes up without one.
    Window destroyed = XCreateSimpleWindow(x.display(), x.root(), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x.display(), destroyed);
    XSync(x.display(), False);
    const struct {
        const char* name;
        unsigned long id;
    } badParents[] = {{"0", 0}, {"a destroyed window", destroyed}, {"a garbage number", 0x7FFFFFF0UL}};
    for (const auto& bad : badParents) {
        const std::string what = std::string("Show(") + bad.name + ")";
        dialog.Show(reinterpret_cast<void*>(bad.id));
        shown = x.WaitShown(kControlTitle, 10s);
        Check(shown.has_value(), what + " shows the dialog");
        if (shown) {
            Check(x.TransientFor(*shown) == 0, what + ": no parent");
        }
        dialog.Hide();
        Check(x.WaitGone(kControlTitle, 5s), what + ": Hide hides it");
    }

    // Modal, from the button handler, with the main window focused.
    FocusTopLevel(x, parent);
    {
        std::thread watcher([&] {
            AnswerModal(kControlTitle, parent, "ShowModal", "ShowModal shows the control dialog",
                        [&](Observer& w, Window modal) {
                // WinForms marks the window modal on its UI thread around the map: wait for it.
                Check(GuiTest::WaitUntil([&] { return w.HasState(modal, "_NET_WM_STATE_MODAL"); }, 5s),
                      "ShowModal: marked modal for the window manager");
                if (host.ticks != nullptr) {
                    CheckOwnerRepaints(w, w.TopLevel(parent), host, "ShowModal");
                    CheckTimerRuns(host, "ShowModal");
                    CheckAnswersPing(w, w.TopLevel(parent), "ShowModal");
                }
                if (host.clicks != nullptr) {
                    CheckClickOnOwner(w, w.TopLevel(parent), modal, host, "ShowModal");
                }
            });
        });
        const auto started = Clock::now();
        g_modal = &dialog;
        dialog.ShowModal();
        g_modal = nullptr;
        watcher.join();
        Check(Clock::now() - started < 30s && !dialog.IsVisible(), "ShowModal returns once the user closed it");
    }

    // The selection dialog, modal, closed with Escape: no selection.
    FocusTopLevel(x, parent);
    {
        Corvane2::CameraSelectionDlg selection;
        selection.SetTitle(kSelectionTitle.c_str());
        std::thread watcher([&] {
            AnswerModal(kSelectionTitle, parent, "selection ShowModal", "the selection dialog appears",
                        [&](Observer&, Window) {
                if (host.ticks != nullptr) {
                    CheckTimerRuns(host, "selection ShowModal");
                }
            });
        });
        bool ok = true;
        Corvane2::ZVTGuid guids[8]{};
        unsigned size = 8;
        selection.ShowModal(&ok, guids, &size);
        watcher.join();
        Check(!ok, "the selection dialog closed with Escape answers false");
    }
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
