// The companion's UI thread. Calls arrive on native threads that run no message loop, and a form
// shown from such a thread never paints. So one background thread per process owns every form of
// this assembly: it runs Application.Run() around a marshalling control, and every dialog call is
// sent to it with Control.Invoke. A modal dialog runs its nested loop there, which keeps
// answering other threads' calls while the caller waits.
using System;
using System.Reflection;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;
using System.Threading;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal static class UiThread
    {
        static readonly object s_gate = new object();
        static Control s_marshal;
        static Thread s_thread;
        // Set once WinForms failed to start on the UI thread: its static state is then unusable
        // for the rest of the process, so every later construction reports the same failure.
        static string s_failure;
        // Set when the process shuts down: the loop ends and no call is sent to it any more.
        static volatile bool s_stopping;

        /// <summary>Runs action on the UI thread and waits for it; its exception reaches the caller.</summary>
        internal static void Run(Action action)
        {
            Run<object>(() => { action(); return null; });
        }

        /// <summary>Runs function on the UI thread and returns its result; its exception reaches the caller.</summary>
        internal static T Run<T>(Func<T> function)
        {
            Control marshal = Marshal();
            if (s_stopping)
                throw new InvalidOperationException("The dialogs' UI thread has ended: the process is shutting down.");
            if (!marshal.InvokeRequired)
                return function();
            try {
                return (T)marshal.Invoke(function);
            } catch (TargetInvocationException e) {
                // Invoke wraps what the delegate threw; hand the caller the original.
                if (e.InnerException == null)
                    throw;
                ExceptionDispatchInfo.Capture(e.InnerException).Throw();
                throw; // not reached
            }
        }

        /// <summary>
        /// Runs function, a modal dialog, on the UI thread and returns its result. While it runs,
        /// a caller whose thread owns a GLib main context (a GTK or Qt application's main thread,
        /// inside its event loop) keeps that context running, as gtk_dialog_run does: the
        /// caller's windows repaint, its timers fire and its handlers run, re-entrantly, before
        /// this returns. Any other caller waits as Run does.
        /// </summary>
        internal static T RunModal<T>(Func<T> function)
        {
            Control marshal = Marshal();
            if (s_stopping)
                throw new InvalidOperationException("The dialogs' UI thread has ended: the process is shutting down.");
            IntPtr context = marshal.InvokeRequired ? MainContext.OwnedByThisThread() : IntPtr.Zero;
            if (context == IntPtr.Zero)
                return Run(function);
            try {
                T result = default(T);
                Exception failure = null;
                int done = 0;
                marshal.BeginInvoke((Action)(() => {
                    try {
                        result = function();
                    } catch (Exception e) {
                        failure = e;
                    } finally {
                        Volatile.Write(ref done, 1);
                        MainContext.Wakeup(context); // the caller may be asleep in the context's poll
                    }
                }));
                while (Volatile.Read(ref done) == 0)
                    MainContext.Iterate(context);
                if (failure != null)
                    ExceptionDispatchInfo.Capture(failure).Throw();
                return result;
            } finally {
                MainContext.Unref(context);
            }
        }

        // The caller's GLib main context, reached only when libglib-2.0 is already in the process
        // (this assembly never loads it).
        static class MainContext
        {
            const string GLib = "libglib-2.0.so.0";

            [DllImport("libdl.so.2")]
            static extern IntPtr dlopen(string file, int mode);

            [DllImport("libdl.so.2")]
            static extern int dlclose(IntPtr handle);

            [DllImport(GLib)]
            static extern IntPtr g_main_context_get_thread_default();

            [DllImport(GLib)]
            static extern IntPtr g_main_context_default();

            [DllImport(GLib)]
            static extern bool g_main_context_is_owner(IntPtr context);

            [DllImport(GLib)]
            static extern IntPtr g_main_context_ref(IntPtr context);

            [DllImport(GLib)]
            static extern void g_main_context_unref(IntPtr context);

            [DllImport(GLib)]
            static extern bool g_main_context_iteration(IntPtr context, bool mayBlock);

            [DllImport(GLib)]
            static extern void g_main_context_wakeup(IntPtr context);

            const int RTLD_LAZY = 0x1, RTLD_NOLOAD = 0x4;

            /// <summary>The main context this thread owns now (its thread-default context, else
            /// the global default), with a reference taken; IntPtr.Zero when it owns none.</summary>
            internal static IntPtr OwnedByThisThread()
            {
                try {
                    IntPtr loaded = dlopen(GLib, RTLD_LAZY | RTLD_NOLOAD);
                    if (loaded == IntPtr.Zero)
                        return IntPtr.Zero;
                    dlclose(loaded);
                    IntPtr context = g_main_context_get_thread_default();
                    if (context == IntPtr.Zero)
                        context = g_main_context_default();
                    if (context == IntPtr.Zero || !g_main_context_is_owner(context))
                        return IntPtr.Zero;
                    return g_main_context_ref(context);
                } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                    return IntPtr.Zero;
                }
            }

            internal static void Iterate(IntPtr context)
            {
                g_main_context_iteration(context, true);
            }

            internal static void Wakeup(IntPtr context)
            {
                g_main_context_wakeup(context);
            }

            internal static void Unref(IntPtr context)
            {
                g_main_context_unref(context);
            }
        }

        /// <summary>
        /// Queues action on the UI thread without waiting; does nothing when the UI thread never
        /// started. For clean-up from finalizers.
        /// </summary>
        internal static void Post(Action action)
        {
            Control marshal;
            lock (s_gate)
                marshal = s_marshal;
            if (marshal == null || s_stopping || Environment.HasShutdownStarted)
                return;
            try {
                marshal.BeginInvoke(action);
            } catch (Exception) {
                // The UI thread is going away with the process: nothing left to clean up.
            }
        }

        static Control Marshal()
        {
            lock (s_gate) {
                if (s_marshal != null)
                    return s_marshal;
                if (s_failure != null)
                    throw NoDisplay(s_failure);
                // Probe the display before WinForms touches it: WinForms cannot recover from a
                // failed start, a later attempt (with a display) still can.
                string reason = X11.ProbeDisplay();
                if (reason != null)
                    throw NoDisplay(reason);
                s_marshal = Start();
                return s_marshal;
            }
        }

        static Control Start()
        {
            Control marshal = null;
            Exception failure = null;
            var ready = new ManualResetEvent(false);
            var thread = new Thread(() => {
                try {
                    Application.ThreadException += OnThreadException;
                    marshal = new Control();
                    marshal.CreateControl();
                    IntPtr unused = marshal.Handle; // Invoke needs the handle made on this thread
                } catch (Exception e) {
                    failure = e;
                    ready.Set();
                    return;
                }
                ready.Set();
                RunLoop();
            });
            s_thread = thread;
            thread.Name = "Corv2CameraControl UI";
            thread.IsBackground = true;
            thread.SetApartmentState(ApartmentState.STA);
            thread.Start();
            ready.WaitOne();
            if (failure != null) {
                s_failure = string.Format("WinForms cannot use the display \"{0}\": {1}",
                                          Environment.GetEnvironmentVariable("DISPLAY"),
                                          Describe(failure));
                throw NoDisplay(s_failure);
            }
            return marshal;
        }

        // Application.Run() returns when someone in the process calls Application.Exit or
        // ExitThread; the loop must keep running, or every later Invoke would wait forever.
        // It ends only when the runtime shuts down.
        static void RunLoop()
        {
            AppDomain.CurrentDomain.ProcessExit += (s, e) => Stop();
            while (!s_stopping) {
                try {
                    Application.Run();
                } catch (ThreadAbortException) {
                    return;
                } catch (Exception e) {
                    Report(e);
                }
            }
        }

        const int StopTimeoutMs = 2000;

        // At shutdown the runtime aborts background threads and waits for them to end. WinForms'
        // message dispatch can swallow that abort and go back to waiting for X events, and the
        // process would never exit. So the loop is ended first, from ProcessExit, which runs
        // before the aborts: the caller waits until the loop has left Application.Run.
        static void Stop()
        {
            s_stopping = true;
            Control marshal;
            lock (s_gate)
                marshal = s_marshal;
            if (marshal == null)
                return;
            try {
                if (!marshal.InvokeRequired) {
                    Application.ExitThread();
                    return;
                }
                IAsyncResult exited = marshal.BeginInvoke((Action)Application.ExitThread);
                exited.AsyncWaitHandle.WaitOne(StopTimeoutMs);
                s_thread.Join(StopTimeoutMs);
            } catch (Exception) {
                // the loop is already gone
            }
        }

        // An exception from an event handler (a timer tick, a click) must not end the process
        // nor stop the loop; Invoke'd calls report theirs to their caller instead.
        static void OnThreadException(object sender, ThreadExceptionEventArgs args)
        {
            if (args.Exception is ThreadAbortException) {
                s_stopping = true;
                Application.ExitThread();
                return;
            }
            Report(args.Exception);
        }

        static void Report(Exception e)
        {
            try {
                Console.Error.WriteLine("Corv2CameraControl_v140: unhandled exception on the UI thread: {0}", e);
            } catch (Exception) {
            }
        }

        static string Describe(Exception e)
        {
            // WinForms reports a missing X server from a type initialiser: the cause is inside.
            while ((e is TypeInitializationException || e is TargetInvocationException) &&
                   e.InnerException != null)
                e = e.InnerException;
            return e.Message;
        }

        static InvalidOperationException NoDisplay(string reason)
        {
            return new InvalidOperationException("No display available: " + reason);
        }
    }
}
