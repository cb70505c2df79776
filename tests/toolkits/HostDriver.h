// The script every toolkit host runs: the same user session whatever toolkit draws the main
// window. The host makes a main window with a button and a drawing area painted in kHostColour,
// and a timer on its own loop; its button handler calls RunScenario with the window's X id, as
// the toolkit gives it. The scenario opens the library's dialogs over that window and checks,
// through an X connection of its own (a second client, as a window manager or the user would
// see it), where they appear, whom they belong to, and that the host keeps running while a
// modal dialog is up. Every failed check prints one "FAIL:" line; Failures() counts them.
#pragma once

#include <atomic>

namespace HostDriver {

/// The colour the host paints its drawing area with (0xRRGGBB), and the area's size; the host
/// puts it near the main window's top-left corner, which the centred dialogs never cover.
constexpr unsigned long kHostColour = 0x20C040;
constexpr int kAreaSize = 120;
/// The main window's size: larger than either dialog, so both fit over it, centred.
constexpr int kHostWidth = 1000, kHostHeight = 700;
/// The host's timer period on its own loop.
constexpr int kTickMs = 20;

/// Starts the private X server for this process and points DISPLAY at it; call before the
/// toolkit opens its display. False (with a message) when it cannot be started.
bool StartServer();

/// What the host lends the scenario.
struct Host {
    const char* name = "host";
    /// Its timer's tick count, incremented by the host's loop every kTickMs; null for a host
    /// without a GLib main loop, whose windows stand still during a modal dialog (as before).
    const std::atomic<int>* ticks = nullptr;
    /// How often the button's handler ran again while the scenario was running (it returns at
    /// once then); null for a host without a button.
    const std::atomic<int>* clicks = nullptr;
    /// The button's centre and the drawing area's origin, in the main window's X coordinates.
    int buttonX = 0, buttonY = 0;
    int areaX = 0, areaY = 0;
    /// GTK 3 is in the process (the GTK 3 host, and Qt through its GTK 3 platform theme).
    bool gtk3 = false;
    /// The host loaded GTK 2 itself before the first dialog (which must keep working).
    bool gtk2Before = false;
};

/// Whether a library whose file name contains `library` is mapped into this process.
bool Loaded(const char* library);

/// The whole session, run from the host's button handler on its main thread: modeless dialog
/// with the main window as parent (transient, centred, above), parents that are no window, the
/// modal control dialog (the owner repaints and its timer runs meanwhile), the modal selection
/// dialog. Returns when all dialogs are closed again.
void RunScenario(unsigned long parentWindow, const Host& host);

/// The session for a host on a Wayland display, whose main window has no X id: the control
/// dialog, shown without a parent, comes up on XWayland's display (DISPLAY), and the host's
/// timer keeps running while it is modal. Returns when the dialog is closed again.
void RunWaylandScenario(const Host& host);

/// For the host's button handler when it runs again while the scenario runs (a click during a
/// modal dialog): calls into the library from there, re-entrantly, as a handler may.
void ClickedDuringScenario();

/// Failed checks so far.
int Failures();

/// main()'s return value: prints a summary line.
int Finish(const char* hostName);

} // namespace HostDriver
