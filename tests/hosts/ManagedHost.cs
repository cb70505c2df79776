// A managed program run by `mono` that uses the library the way a managed application would:
// it opens the library with dlopen and calls the exported members of both dialogs through
// function pointers.  mono ManagedHost.exe <layout folder> <scenario>
//
//   plain          use from the root domain only
//   root-first     use from the root domain, then from a child domain that is unloaded
//   child-keep     first use from a child domain that stays, then from the root domain
//   child-unload   first use from a child domain, unload it, collect; then another child domain
//                  (unloaded too) and the root domain
//   dlclose-main   use on the main thread, dlclose, then a failed assembly load
//   dlclose-thread use on a short-lived thread, dlclose, then a failed assembly load
//
// The companions' dialogs live in the root domain whatever domain the caller is in: a child
// domain never loads them. Every scenario ends with a failed load and full collections, then
// prints "ok" and exits 0.
using System;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Threading;

internal static class Native
{
    private const int RtldNow = 2, RtldNoLoad = 4; // RTLD_LOCAL is 0

    [DllImport("libdl.so.2")] private static extern IntPtr dlopen(string file, int mode);
    [DllImport("libdl.so.2")] private static extern IntPtr dlsym(IntPtr handle, string symbol);
    [DllImport("libdl.so.2")] private static extern int dlclose(IntPtr handle);
    [DllImport("libc.so.6")] private static extern IntPtr malloc(UIntPtr size);
    [DllImport("libc.so.6")] private static extern void free(IntPtr block);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate void Plain(IntPtr self);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate void Title(IntPtr self, [MarshalAs(UnmanagedType.LPStr)] string title);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    [return: MarshalAs(UnmanagedType.I1)]
    private delegate bool Answer(IntPtr self);

    public static string Library;

    public static IntPtr Open()
    {
        IntPtr handle = dlopen(Library, RtldNow);
        if (handle == IntPtr.Zero)
            throw new InvalidOperationException("dlopen failed: " + Library);
        return handle;
    }

    public static void Close(IntPtr handle)
    {
        dlclose(handle);
    }

    public static bool Loaded()
    {
        IntPtr handle = dlopen(Library, RtldNow | RtldNoLoad);
        if (handle != IntPtr.Zero)
            dlclose(handle);
        return handle != IntPtr.Zero;
    }

    private static T Member<T>(IntPtr library, string symbol) where T : class
    {
        IntPtr address = dlsym(library, symbol);
        if (address == IntPtr.Zero)
            throw new InvalidOperationException("missing export " + symbol);
        return (T)(object)Marshal.GetDelegateForFunctionPointer(address, typeof(T));
    }

    // Builds, drives and destroys one dialog of each kind.
    public static void UseDialogs(IntPtr library)
    {
        Plain controlNew = Member<Plain>(library, "_ZN8Corvane216CameraControlDlgC1Ev");
        Plain controlDelete = Member<Plain>(library, "_ZN8Corvane216CameraControlDlgD1Ev");
        Title controlTitle = Member<Title>(library, "_ZN8Corvane216CameraControlDlg8SetTitleEPKc");
        Plain controlShow = Member<Plain>(library, "_ZN8Corvane216CameraControlDlg4ShowEv");
        Answer controlVisible = Member<Answer>(library, "_ZN8Corvane216CameraControlDlg9IsVisibleEv");
        Plain selectionNew = Member<Plain>(library, "_ZN8Corvane218CameraSelectionDlgC1Ev");
        Plain selectionDelete = Member<Plain>(library, "_ZN8Corvane218CameraSelectionDlgD1Ev");
        Title selectionTitle = Member<Title>(library, "_ZN8Corvane218CameraSelectionDlg8SetTitleEPKc");

        IntPtr control = malloc(new UIntPtr(64));
        IntPtr selection = malloc(new UIntPtr(64));
        try
        {
            controlNew(control);
            controlTitle(control, "managed host");
            controlShow(control);
            bool visible = controlVisible(control);
            controlDelete(control);
            selectionNew(selection);
            selectionTitle(selection, "managed host");
            selectionDelete(selection);
            Host.Check(visible, "the shown control dialog is not visible");
        }
        finally
        {
            free(control);
            free(selection);
        }
    }
}

public static class Host
{
    private const string Gui = "Corv2CameraControl_v140";

    public static void Check(bool condition, string what)
    {
        if (!condition)
            throw new Exception("check failed: " + what);
    }

    private static bool HasLoaded(string simpleName)
    {
        foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
            if (assembly.GetName().Name == simpleName)
                return true;
        return false;
    }

    // Runs in whichever domain calls it; the library's path comes in through the domain's data.
    private static void UseHere()
    {
        Native.Library = (string)AppDomain.CurrentDomain.GetData("library");
        IntPtr library = Native.Open();
        Native.UseDialogs(library);
        Native.Close(library);
        if (!AppDomain.CurrentDomain.IsDefaultAppDomain())
            Check(!HasLoaded(Gui), "the GUI companion was loaded into the child domain");
    }

    private static AppDomain UseInChildDomain(string name)
    {
        AppDomain child = AppDomain.CreateDomain(name);
        child.SetData("library", Native.Library);
        child.DoCallBack(new CrossAppDomainDelegate(UseHere));
        return child;
    }

    private static void FailedLoad()
    {
        try
        {
            Assembly.Load("Corvane2HostNoSuchAssembly");
        }
        catch (FileNotFoundException)
        {
            return;
        }
        throw new Exception("check failed: loading a missing assembly succeeded");
    }

    private static void Collect()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
    }

    private static void DlcloseThenFailedLoad(bool onThread)
    {
        IntPtr library = Native.Open();
        if (onThread)
        {
            Exception failure = null;
            Thread thread = new Thread(() =>
            {
                try { Native.UseDialogs(library); }
                catch (Exception e) { failure = e; }
            });
            thread.Start();
            thread.Join();
            if (failure != null)
                throw failure;
        }
        else
        {
            Native.UseDialogs(library);
        }
        Native.Close(library);
        FailedLoad();
        Check(Native.Loaded(), "dlclose unloaded a library the runtime still uses");
        Collect();
        FailedLoad();
    }

    public static int Main(string[] args)
    {
        if (args.Length != 2)
        {
            Console.Error.WriteLine("usage: ManagedHost.exe <layout folder> <scenario>");
            return 2;
        }
        Native.Library = Path.Combine(args[0], "libCorvane2GUI_v140.so");
        AppDomain.CurrentDomain.SetData("library", Native.Library);
        switch (args[1])
        {
            case "plain":
                UseHere();
                Check(HasLoaded(Gui), "the GUI companion is not loaded in the root domain");
                break;
            case "root-first":
                UseHere();
                AppDomain.Unload(UseInChildDomain("child"));
                Collect();
                UseHere();
                break;
            case "child-keep":
                UseInChildDomain("child");
                Check(HasLoaded(Gui), "the GUI companion is not loaded in the root domain");
                UseHere();
                break;
            case "child-unload":
                AppDomain.Unload(UseInChildDomain("first child"));
                Collect();
                FailedLoad();
                AppDomain.Unload(UseInChildDomain("second child"));
                Collect();
                UseHere();
                break;
            case "dlclose-main":
                DlcloseThenFailedLoad(false);
                break;
            case "dlclose-thread":
                DlcloseThenFailedLoad(true);
                break;
            default:
                Console.Error.WriteLine("unknown scenario " + args[1]);
                return 2;
        }
        FailedLoad();
        Collect();
        Console.WriteLine("ok");
        return 0;
    }
}
