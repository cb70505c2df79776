// Corvane2::PrepareDialogs: an optional warm-up for applications that want their first dialog to
// open at once. It is an addition of this library, outside the dialogs' own interface: a program
// that never calls it behaves exactly as one built before it existed.
//
//   int main()
//   {
//       Corvane2::PrepareDialogs();   // returns at once; the work goes on in the background
//       ...                           // the application's own start-up
//       Corvane2::CameraSelectionDlg dialog;   // ready, or waits for what is still being prepared
//   }
#pragma once

#include <Corvane2/Export.h>

namespace Corvane2 {

/// Starts, on a background thread, what the first dialog of the process would otherwise do
/// itself: starting (or joining) the managed runtime, loading the library's managed half and the
/// companions, and starting the GUI companion's UI thread, where each form is built once, hidden,
/// and thrown away, so that its code and fonts are ready. Returns at once.
///
/// A dialog constructed while the warm-up still runs waits for the part it needs (the runtime
/// start, then the UI thread's queue), so it is never slower than without the warm-up. A failure
/// during the warm-up (no display, a companion missing) is not reported here: the dialog that
/// meets it reports it as it always does.
///
/// Safe to call more than once (later calls do nothing), from any thread, and right before the
/// process ends: `exit` waits for a warm-up still running (at most as long as a first dialog
/// takes) before the process goes. Once called, the library stays loaded for the rest of the
/// process, as after the first dialog.
///
/// Outside the library's original exports: an addition of this port, for applications that want
/// it.
CORVANE2GUI_API void PrepareDialogs() noexcept;

} // namespace Corvane2
