// One call site per companion member the library uses. Each makes exactly one call; the order of
// calls and every decision stay in C++. Parameters and results are typed as object so that
// building a thunk never needs a companion type: the companions are loaded when a call site is
// first compiled, inside a managed call, where the AssemblyResolve handler can run safely.
//
// Objects are constructed here (the New* call sites), never through the C API: constructing with
// mono_object_new and mono_runtime_object_init aborts the process when the constructor throws,
// while a thunk hands the constructor's exception back like any other.
using System;
using Corvane2Managed;
using Corvane2Managed.Gui;

namespace Corvane2GUI
{
    internal static class CompanionCallSites
    {
        // --- Corvane2Managed.Gui.CameraControlDialog ---------------------------------------
        private static object NewCameraControlDialog() { return new CameraControlDialog(); }
        private static void ControlConnect(object dialog, object camera) { ((CameraControlDialog)dialog).Connect((ManagedCameraBase)camera); }
        private static void ControlDisconnect(object dialog) { ((CameraControlDialog)dialog).Disconnect(); }
        private static void ControlShow(object dialog) { ((CameraControlDialog)dialog).Show(); }
        private static void ControlShowWithParent(object dialog, int parent) { ((CameraControlDialog)dialog).Show(parent); }
        private static void ControlShowModal(object dialog) { ((CameraControlDialog)dialog).ShowModal(); }
        private static void ControlHide(object dialog) { ((CameraControlDialog)dialog).Hide(); }
        private static bool ControlIsVisible(object dialog) { return ((CameraControlDialog)dialog).IsVisible(); }
        private static void ControlSetTitle(object dialog, string title) { ((CameraControlDialog)dialog).SetTitle(title); }

        // --- Corvane2Managed.Gui.CameraSelectionDialog -------------------------------------
        private static object NewCameraSelectionDialog() { return new CameraSelectionDialog(); }
        private static bool SelectionShowModal(object dialog) { return ((CameraSelectionDialog)dialog).ShowModal(); }
        private static object SelectionGetSelectedCameraGuids(object dialog) { return ((CameraSelectionDialog)dialog).GetSelectedCameraGuids(); }
        private static void SelectionSetTitle(object dialog, string title) { ((CameraSelectionDialog)dialog).SetTitle(title); }

        // --- Corvane2Managed cameras -------------------------------------------------------
        private static object NewManagedCamera() { return new ManagedCamera(); }
        private static object NewManagedGigECamera() { return new ManagedGigECamera(); }
        private static void CameraSetCamera(object camera, IntPtr nativeCamera) { ((ManagedCameraBase)camera).SetCamera(nativeCamera); }
    }
}
