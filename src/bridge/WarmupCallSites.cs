// The call site of the background warm-up (Corvane2::PrepareDialogs). The GUI companion's warm-up
// is optional and outside the companion contract: a static method without parameters,
// Corvane2Managed.Gui.Warmup.Prepare, public or not, run when the companion has it. A companion
// without it (the probes) is only loaded.
using System;
using System.Reflection;
using Corvane2Managed;
using Corvane2Managed.Gui;

namespace Corvane2GUI
{
    internal static class WarmupCallSites
    {
        private static void PrepareCompanions()
        {
            // Naming a type of each companion loads it, through the resolver, when this method is
            // compiled.
            Assembly gui = typeof(CameraControlDialog).Assembly;
            GC.KeepAlive(typeof(ManagedCameraBase).Assembly);
            Type warmup = gui.GetType("Corvane2Managed.Gui.Warmup", false);
            MethodInfo prepare = warmup == null ? null : warmup.GetMethod("Prepare",
                BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic, null, Type.EmptyTypes, null);
            if (prepare == null)
                return;
            try {
                prepare.Invoke(null, null);
            } catch (TargetInvocationException e) {
                // Hand back what the warm-up threw, not the reflection wrapper.
                throw e.InnerException ?? e;
            }
        }
    }
}
