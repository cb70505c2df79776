// ProbeJournal: the record that the probe companions keep of every call made on them, and the
// instructions that tests give them.
//
// The probe companions (the assemblies Corv2CameraControl_v140 and Corvane2Managed_v140 built in
// companions/probe/) call into this library through P/Invoke. Each constructor and member of a
// probe class appends one entry, before it acts or throws:
//
//     <Class>#<id>.<Member>(<args>)
//
//     CameraControlDialog#1.ctor()
//     ManagedGigECamera#2.ctor()
//     ManagedGigECamera#2.SetCamera(0x55d0c0a0)      IntPtr: 0x + lowercase hex, 0x0 for null
//     CameraControlDialog#1.Connect(ManagedGigECamera#2)   the camera's name, or null
//     CameraControlDialog#1.Show()
//     CameraControlDialog#1.Show(-2147483648)          Int32: decimal
//     CameraControlDialog#1.SetTitle([0041 FFE9])      UTF-16 code units; [] when empty, null
//     CameraSelectionDialog#3.GetSelectedCameraGuids()
//
// Ids come from one process-wide counter (starting at 1) shared by all probe objects of both
// assemblies; Clear() does not reset it. Every function is thread-safe: entries arrive from any
// thread that calls into the probes, and finalization reports from the runtime's finalizer thread.
//
//     ProbeJournal::Clear();
//     ProbeJournal::ThrowFrom("CameraControlDialog.SetTitle");
//     EXPECT_THROW(dlg.SetTitle("x"), Corvane2::ManagedException);
//     EXPECT_EQ(ProbeJournal::Entries().back(), "CameraControlDialog#1.SetTitle([0078])");
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if defined(CORVANE2_PROBE_JOURNAL_BUILDING)
#define PROBE_JOURNAL_API __attribute__((visibility("default")))
#else
#define PROBE_JOURNAL_API
#endif

namespace ProbeJournal {

// One camera identifier as the selection dialog hands it out: value0 .. value3.
using Guid = std::array<std::uint32_t, 4>;

// --- The journal ---

// All entries recorded since the last Clear(), in call order.
PROBE_JOURNAL_API std::vector<std::string> Entries();

// Forgets the entries and puts every instruction back to its default: recording on, no member
// throws, ShowModal answers false, an empty selection, no last thrown exception. Ids keep
// counting, and finalization reports are kept (they are about ids, which stay unique).
PROBE_JOURNAL_API void Clear();

// Whether calls append entries (default true). Instructions apply either way; benchmarks turn
// recording off so that millions of calls do not fill the journal.
PROBE_JOURNAL_API void SetRecording(bool on);

// The id in an entry: the number after the first '#', or -1 when there is none.
// IdOf("CameraControlDialog#1.Connect(ManagedCamera#2)") is 1.
PROBE_JOURNAL_API int IdOf(const std::string& entry);

// --- Instructions ---

// Makes "Class.Member" throw, on every call from now until StopThrowing or Clear. Member "ctor"
// means the constructor; "CameraControlDialog.Show" covers both Show overloads.
// "ManagedCameraBase.SetCamera" makes SetCamera throw on both camera kinds, and
// "ManagedCamera.SetCamera" / "ManagedGigECamera.SetCamera" on one. The member records its entry
// first, then throws a System.InvalidOperationException whose message is unique in the process:
// "probe failure <n> in <Class>.<Member>", with the object's own class.
// Throws std::invalid_argument for a name that is no member of a probe class.
PROBE_JOURNAL_API void ThrowFrom(const std::string& classAndMember);
PROBE_JOURNAL_API void StopThrowing(const std::string& classAndMember);

// The strong GC handle (mono_gchandle_* value) of the exception object that a probe threw last,
// or 0 when none was thrown since the last Clear(). The probe frees the previous handle itself
// when it stores a new one; a handle dropped by Clear() is freed by the next probe call.
PROBE_JOURNAL_API std::uint32_t LastThrownHandle();

// What CameraSelectionDialog.ShowModal() answers (default false).
PROBE_JOURNAL_API void SetShowModalAnswer(bool answer);

// What CameraSelectionDialog.GetSelectedCameraGuids() returns: a ManagedZVTGuid[] holding these
// identifiers (default: empty). Replaces any earlier selection, null array or null element.
PROBE_JOURNAL_API void SetSelection(std::vector<Guid> guids);
// Makes GetSelectedCameraGuids() return a null array, until the next SetSelection or Clear.
PROBE_JOURNAL_API void SetSelectionNullArray();
// Makes element `index` of the returned array null (in addition to earlier ones), until the next
// SetSelection or Clear. An index past the end of the selection has no effect.
PROBE_JOURNAL_API void SetSelectionNullElementAt(std::size_t index);

// --- Finalization ---

// Every probe dialog and camera reports to this library when the runtime finalizes it (the
// report makes no journal entry). A test can so see that an object became collectable once
// nothing held it: drop every reference, run GC.Collect + WaitForPendingFinalizers, then ask.
PROBE_JOURNAL_API bool WasFinalized(int id);
// Number of probe objects finalized in this process.
PROBE_JOURNAL_API std::size_t FinalizedCount();

}  // namespace ProbeJournal
