// The same first dialog made by a managed program run by mono: the probe dialog from the same
// layout (found through MONO_PATH), then "ready <CLOCK_MONOTONIC ns>" for bench-launch.
using System;
using System.Diagnostics;
using System.Runtime.CompilerServices;
using Corvane2Managed.Gui;

internal static class FirstDialogReference
{
    private static int Main()
    {
        GC.KeepAlive(Make());
        // Stopwatch ticks are the runtime's monotonic clock in units of 100 ns here.
        long ready = Stopwatch.GetTimestamp();
        Console.Out.WriteLine("ready " + (ready * (1000000000L / Stopwatch.Frequency)).ToString());
        return 0;
    }

    // Not inlined, so that the companion is needed only once Main runs, as in the native program.
    [MethodImpl(MethodImplOptions.NoInlining)]
    private static object Make()
    {
        return new CameraControlDialog();
    }
}
