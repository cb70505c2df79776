// Corvane2::CameraControlDlg: the camera control dialog, connected to one camera object.
//
// The dialog itself is drawn by the managed GUI companion installed beside this library; this
// object creates it on construction and forwards every call to it.
//
// Threads. Every member may be called from any thread. The WinForms dialogs run on the
// companions' UI thread (one per process, started by the first dialog): each call is carried out
// there while the calling thread waits, and the dialog calls the connected camera from there
// too (status polling, acquisition, preview). A camera must therefore be safe to call from a
// second thread while the application uses it. Calls on one object must not overlap, except that
// Hide and IsVisible may be called from another thread while ShowModal runs (Hide then ends the
// modal dialog); different objects may be used from different threads.
//
// Every member may throw Corvane2::ManagedException: a failure raised by the managed runtime or by
// the dialog reaches the caller as that exception, with the original exception object in it; the
// object stays usable afterwards. The constructor may also throw Corvane2::RuntimeError, for a
// runtime that cannot be made ready, and every member std::bad_alloc. No other exception leaves
// this library.
//
// The camera contract. The camera belongs to the application, which creates and destroys it; the
// dialog only borrows it between Connect and Disconnect:
//   - Connect opens the camera if it is closed (an open camera is taken as it is);
//   - while connected, the user may start and stop acquisition, and change exposure and gain;
//   - Disconnect undoes what the dialog did: it stops an acquisition started from the dialog and
//     closes the camera if Connect opened it. A camera the application had opened, or an
//     acquisition it had started, stays as it was;
//   - destroying the object without Disconnect leaves the camera as the dialog left it (open, and
//     acquiring if started from the dialog), and the managed dialog stays connected to it until
//     the runtime collects the dialog (on screen, until the user closes it).
// So: call Disconnect before the object goes, and keep the camera alive until then.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2/Export.h>
#include <Corvane2/ManagedException.h>
#include <Corvane2/RuntimeError.h>

namespace Corvane2 {

struct ControlDlgImpl;

class CORVANE2GUI_API CameraControlDlg {
public:
    /// Creates the managed control dialog (not yet shown). Starts or joins the managed runtime on
    /// first use and registers the companion resolver first, so the companions are found in this
    /// library's folder.
    /// @throws RuntimeError when the managed runtime cannot be made ready (before any managed
    ///         object exists); ManagedException when the dialog cannot be created (e.g. a
    ///         companion is missing); std::bad_alloc when memory runs out. Nothing is left behind
    ///         in any case.
    CameraControlDlg();
    /// Drops this object's reference to the managed dialog. Calls nothing on the dialog: hide and
    /// Disconnect it first (see the camera contract above).
    ~CameraControlDlg();

    CameraControlDlg(const CameraControlDlg&) = delete;
    CameraControlDlg& operator=(const CameraControlDlg&) = delete;

    /// Connects the dialog to pCamera, a Camera or GigECamera of the camera library, replacing
    /// any earlier camera (as Disconnect would). The dialog opens the camera if it is closed. The
    /// camera stays the caller's and must outlive the connection. A null pointer or a camera of
    /// another kind connects the dialog to no camera.
    void Connect(CameraBase* pCamera);
    /// Disconnects the dialog from its camera: stops an acquisition started from the dialog and
    /// closes the camera if Connect opened it. Does nothing when not connected.
    void Disconnect();
    /// Shows the dialog modelessly and returns at once.
    void Show();
    /// Shows the dialog modelessly with pParent as its parent window. pParent is a native window
    /// id; only its low 32 bits are passed on (X11 window ids fit): for GTK 3
    /// gdk_x11_window_get_xid, for GTK 4 gdk_x11_surface_get_xid, for Qt QWidget::winId(). The
    /// dialog is then transient for that window's top-level, centred over it when it appears, and
    /// stacked above it. A value that names no window (0, a destroyed window, any other number)
    /// shows the dialog without a parent.
    void Show(void* pParent);
    /// Shows the dialog modally: returns when the user has closed it. The dialog belongs to the
    /// window of this process that has the keyboard focus (transient for it, centred over it),
    /// and is marked modal for the window manager. Called on a thread that owns a GLib main
    /// context (the main thread of a GTK or Qt application, inside its event loop), it runs that
    /// context while it waits, as gtk_dialog_run does: the application's windows repaint and its
    /// timers and handlers run, re-entrantly, before ShowModal returns; input to its windows is
    /// not blocked. On any other thread it holds the thread until the dialog is closed.
    void ShowModal();
    /// Same as Show(void*): shows the dialog with a parent window, modelessly.
    void ShowModal(void* pParent);
    /// Hides the dialog.
    void Hide();
    /// Asks the dialog whether it is visible (never cached).
    bool IsVisible();
    /// Sets the dialog's title. Each byte of title becomes one 16-bit character, sign-extended:
    /// ASCII stays as it is, bytes 0x80-0xFF become U+FF80-U+FFFF (no code page, no UTF-8
    /// decoding), so a UTF-8 title shows each of its non-ASCII bytes as one stray character: pass
    /// ASCII. A null title sets an empty one.
    void SetTitle(const char* title);

private:
    ControlDlgImpl* m_pImpl;
};

} // namespace Corvane2
