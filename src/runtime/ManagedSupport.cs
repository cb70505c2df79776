// Runtime services that the C API does not offer, called from the runtime layer through thunks.
using System;
using System.Runtime.InteropServices;

namespace Corvane2GUI
{
    internal static class ManagedSupport
    {
        // No C function sets a GC handle's target; the handle keeps its value.
        private static void SetHandleTarget(IntPtr handle, object target)
        {
            GCHandle gcHandle = GCHandle.FromIntPtr(handle);
            gcHandle.Target = target;
        }

        // A new string of the zero-terminated 16-bit text at `text` (the units before the zero).
        private static string NewString(IntPtr text)
        {
            return Marshal.PtrToStringUni(text);
        }

        // A companion type that lacks a member the library reads in place: the runtime's own
        // report of a missing member, with `message` (zero-terminated 16-bit text) saying which.
        private static void ThrowMissingField(IntPtr message)
        {
            throw new MissingFieldException(Marshal.PtrToStringUni(message));
        }

        // Built in managed code so that its constructor runs the normal way.
        private static object NewNullReferenceException()
        {
            return new NullReferenceException();
        }
    }
}
