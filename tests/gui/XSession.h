// What GUI tests need to play a user: a private X server for the test process, windows found by
// title, clicks and typing through xdotool, and pixels read back through ImageMagick's import.
// Every wait is bounded; a tool that hangs is ended by timeout(1).
#pragma once

#include <Corvane2/CameraBase.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace GuiTest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Starts a private Xvfb for this process once (later calls return the same display) and points
/// DISPLAY and XAUTHORITY at it. The server picks a free display number itself (-displayfd), so
/// test processes running in parallel never share one. It has its own cookie and no TCP listener.
/// It ends when this process ends (the kernel signals it), never before: the dialogs' X connection
/// must not outlive the server, or Xlib ends the process with an I/O error.
/// Its screen grows with the resolution, as a desktop's does: 1280x1024 pixels at 96 dpi, scaled
/// by ScreenDpi()/96 (2560x2048 at 192 dpi).
/// The server announces the resolution ScreenDpi() to its clients (Xft.dpi in RESOURCE_MANAGER,
/// as xrdb sets it, and -dpi), before any dialog connects.
/// Returns an empty string and fills *error when the server cannot be started.
std::string StartXServer(std::string* error);

/// The resolution of the test X server: CORVANE2_GUI_DPI from the environment (48 to 480), else 96.
int ScreenDpi();

/// The size in pixels of the test X server's screen, as the server reports it (StartXServer must
/// have succeeded); {0, 0} when it cannot be read.
struct ScreenSize {
    int width = 0, height = 0;
};
ScreenSize ServerScreenSize();

/// A top-level window and its position on the screen (no window manager: no decorations).
struct Window {
    std::string id;
    std::string title;  // as FindWindow found it
    int x = 0, y = 0, width = 0, height = 0;
};

/// The visible window whose title is exactly `title` (letters, digits, spaces and dashes), once it
/// appears; nullopt after `timeout`.
std::optional<Window> FindWindow(const std::string& title, Clock::duration timeout);
/// Whether a visible window with exactly this title exists now.
bool WindowShown(const std::string& title);
/// Waits until no visible window has this title; false if one is still shown after `timeout`.
bool WaitWindowGone(const std::string& title, Clock::duration timeout);

/// A left click at (dx, dy) from the window's origin. False if xdotool failed.
bool ClickAt(const Window& window, int dx, int dy);
/// Clicks a text box at (dx, dy), selects its text, types `text` and presses Return (keys go to
/// the window under the pointer, so the click comes first). False if xdotool failed.
bool TypeInto(const Window& window, int dx, int dy, const std::string& text);

/// Moves the pointer over the window (keys go to the window under it without a window manager)
/// and presses the keys, in xdotool's names ("Tab", "alt+r", "space"). False if xdotool failed.
bool PressKey(const Window& window, const std::string& keys);

/// Pixels of a rectangle of a window, 8-bit RGB, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    bool operator==(const Image&) const = default;
    /// Largest minus smallest red sample: 0 for a plain area.
    int Contrast() const;
};
/// The rectangle (x, y, width, height) of the window, read from the screen; nullopt on failure.
std::optional<Image> Capture(const Window& window, int x, int y, int width, int height);
/// Saves the window as a PNG file (ImageMagick's import); false on failure.
bool SaveScreenshot(const Window& window, const std::string& path);
/// Waits until the rectangle shows something (its contrast is at least minContrast): a window
/// can be mapped before its controls have drawn themselves and take clicks.
bool WaitPainted(const Window& window, int x, int y, int width, int height, int minContrast,
                 Clock::duration timeout);

/// Polls `condition` every 20 ms until it holds or `timeout` passes; returns its last answer.
bool WaitUntil(const std::function<bool()>& condition, Clock::duration timeout);

/// An identifier as the dialogs show it: xxxxxxxx-xxxxxxxx-xxxxxxxx-xxxxxxxx.
std::string Format(const Corvane2::ZVTGuid& guid);

/// Runs a call that may block (a modal dialog) on a thread of its own. The test thread drives
/// the dialog meanwhile and asks whether the call has returned. If it has still not returned 10 s
/// after this object's destruction began, nothing can end it: the process then says so and exits
/// with a failure instead of hanging.
class BackgroundCall {
public:
    BackgroundCall(std::string what, std::function<void()> call);
    ~BackgroundCall();
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    /// Whether the call has returned (or thrown) within `timeout`.
    bool WaitFor(Clock::duration timeout);
    bool Done();
    /// What the call threw, if it threw ("" otherwise); valid once Done().
    std::string Error();

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::string m_error;
    std::thread m_thread;
};

/// Bounds a call that should return at once on the calling thread (a modeless Show): if this
/// object is not destroyed within `timeout`, the process says what hung and exits with a failure.
class Watchdog {
public:
    Watchdog(std::string what, Clock::duration timeout);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_cancelled = false;
    std::thread m_thread;
};

} // namespace GuiTest
