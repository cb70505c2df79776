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

        // Built in managed code so that its constructor runs the normal way.
        private static object NewNullReferenceException()
        {
            return new NullReferenceException();
        }
    }
}
