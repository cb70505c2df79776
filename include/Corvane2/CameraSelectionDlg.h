// Corvane2::CameraSelectionDlg: lets the user pick cameras and hands their identifiers back.
//
// The dialog itself is drawn by the managed GUI companion installed beside this library; this
// object creates it on construction and runs it.
//
// Threads. Every member may be called from any thread. The WinForms dialog runs on the
// companions' UI thread (one per process), while the calling thread waits. Calls on one object
// must not overlap; different objects may be used from different threads.
//
// Every member may throw Corvane2::ManagedException: a failure raised by the managed runtime or by
// the dialog reaches the caller as that exception, with the original exception object in it. The
// constructor may also throw Corvane2::RuntimeError, for a runtime that cannot be made ready, and
// every member std::bad_alloc. No other exception leaves this library.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2/Export.h>
#include <Corvane2/ManagedException.h>
#include <Corvane2/RuntimeError.h>

namespace Corvane2 {

struct SelectionDlgImpl;

class CORVANE2GUI_API CameraSelectionDlg {
public:
    /// Creates the managed selection dialog (not yet shown). Starts or joins the managed runtime
    /// on first use and registers the companion resolver first.
    /// @throws RuntimeError when the managed runtime cannot be made ready (before any managed
    ///         object exists); ManagedException when the dialog cannot be created (e.g. a
    ///         companion is missing); std::bad_alloc when memory runs out. Nothing is left behind
    ///         in any case.
    CameraSelectionDlg();
    /// Drops this object's reference to the managed dialog; calls nothing on it.
    ~CameraSelectionDlg();

    CameraSelectionDlg(const CameraSelectionDlg&) = delete;
    CameraSelectionDlg& operator=(const CameraSelectionDlg&) = delete;

    /// Runs the dialog modally and returns when the user has closed it. As
    /// CameraControlDlg::ShowModal: it belongs to the focused window of this process, and on a
    /// thread that owns a GLib main context it runs that context while it waits (re-entrantly).
    ///
    /// *pOk receives true when the user confirmed, false otherwise; on false nothing else is read
    /// or written. On true, *pSize is read as the capacity of pGuid in records and then receives
    /// the number of selected cameras (which may exceed the capacity: the rest were left out),
    /// and the first min(capacity, count) records of pGuid receive their identifiers in the
    /// dialog's order; records after those are untouched. A capacity of 0, or one of 2^31 or
    /// more, writes no record (pGuid may then be null).
    /// @pre pOk and pSize point to writable storage; pGuid has room for capacity records.
    /// @throws ManagedException for a failure of the dialog or of a companion that does not
    ///         match this library; *pOk, *pSize and pGuid are then left as they were.
    void ShowModal(bool* pOk, ZVTGuid* pGuid, unsigned int* pSize);
    /// Sets the dialog's title. Each byte of title becomes one 16-bit character, sign-extended:
    /// ASCII stays as it is, bytes 0x80-0xFF become U+FF80-U+FFFF (no code page, no UTF-8
    /// decoding), so a UTF-8 title shows each of its non-ASCII bytes as one stray character: pass
    /// ASCII. A null title sets an empty one.
    void SetTitle(const char* title);

private:
    SelectionDlgImpl* m_pImpl;
};

} // namespace Corvane2
