// The first dialog shown by a managed program run by mono, for bench-paint: the WinForms
// companions' dialog from the same layout (found through MONO_PATH), made and shown the way the
// library does it. "control": the control dialog connected to the camera library's first
// simulated camera, modal; "selection": the selection dialog, modal. Prints "ready" once the
// dialog is made and "show" just before the modal call (CLOCK_MONOTONIC ns).
using System;
using System.Diagnostics;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using Corvane2Managed;
using Corvane2Managed.Gui;

internal static class FirstPaintReference
{
    [DllImport("Corvane2Camera_v140", EntryPoint = "Corvane2Camera_ListSimulated")]
    private static extern void ListSimulatedCameras();

    [DllImport("Corvane2Camera_v140", EntryPoint = "Corvane2Camera_At")]
    private static extern int CameraAt(uint index, out IntPtr camera);

    [DllImport("Corvane2Camera_v140", EntryPoint = "Corvane2Camera_GetView")]
    private static extern int CameraView(IntPtr camera, out int kind, out IntPtr view);

    private static int Main(string[] args)
    {
        if (args.Length != 1 || (args[0] != "control" && args[0] != "selection")) {
            Console.Error.WriteLine("usage: FirstPaintReference.exe control|selection");
            return 2;
        }
        ListSimulatedCameras(); // as the native program does
        if (args[0] == "control")
            Control();
        else
            Selection();
        return 0;
    }

    private static void Moment(string name)
    {
        // Stopwatch ticks are the runtime's monotonic clock in units of 100 ns here.
        long now = Stopwatch.GetTimestamp() * (1000000000L / Stopwatch.Frequency);
        Console.Out.WriteLine(name + " " + now.ToString());
    }

    // Not inlined, so that the companion is needed only once Main runs, as in the native program.
    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void Control()
    {
        var dialog = new CameraControlDialog();
        Moment("ready");
        dialog.SetTitle("Corvane2 demo - camera control");
        IntPtr handle;
        int kind;
        IntPtr view;
        if (CameraAt(0, out handle) != 0 || CameraView(handle, out kind, out view) != 0)
            throw new InvalidOperationException("no simulated camera");
        ManagedCameraBase camera = kind == 1 ? (ManagedCameraBase)new ManagedGigECamera() : new ManagedCamera();
        camera.SetCamera(view);
        dialog.Connect(camera);
        Moment("connected");
        Moment("show");
        Console.Out.Flush();
        dialog.ShowModal();
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void Selection()
    {
        var dialog = new CameraSelectionDialog();
        Moment("ready");
        dialog.SetTitle("Corvane2 demo - select cameras");
        Moment("show");
        Console.Out.Flush();
        dialog.ShowModal();
    }
}
