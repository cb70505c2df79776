// Managed helpers for the benchmarks (beside DomainSupport.cs, which the tests share): the
// runtime's own floor measured from inside (a loop of managed calls, the AssemblyResolve event
// raised the way the runtime raises it, the size of one subscription). Called from C++ with
// mono_runtime_invoke, never through the library.
using System;
using System.Diagnostics;
using System.Reflection;
using Corvane2Managed.Gui;
using Corvane2Support;

namespace Corvane2Benchmarks
{
    public static class BenchSupport
    {
        // Nanoseconds per call of IsVisible on the dialog, called `count` times in a managed loop.
        public static double IsVisibleLoop(object dialog, int count)
        {
            CameraControlDialog d = (CameraControlDialog)dialog;
            bool any = false;
            long start = Stopwatch.GetTimestamp();
            for (int i = 0; i < count; ++i)
            {
                any ^= d.IsVisible();
            }
            long ticks = Stopwatch.GetTimestamp() - start;
            GC.KeepAlive(any);
            return ticks * (1e9 / Stopwatch.Frequency) / count;
        }

        // --- AssemblyResolve -------------------------------------------------------------

        // The runtime's own raise of the event after a failed load: every subscribed handler in
        // turn until one answers. Bound once to the domain's internal method when it exists.
        private delegate Assembly Raise(string name, Assembly requesting, bool refOnly);
        private static Raise s_raise;

        private static Raise RuntimeRaise()
        {
            if (s_raise == null)
            {
                MethodInfo m = typeof(AppDomain).GetMethod("DoAssemblyResolve",
                    BindingFlags.Instance | BindingFlags.NonPublic, null,
                    new Type[] { typeof(string), typeof(Assembly), typeof(bool) }, null);
                if (m != null)
                {
                    s_raise = (Raise)Delegate.CreateDelegate(typeof(Raise), AppDomain.CurrentDomain, m);
                }
                else
                {
                    s_raise = delegate(string name, Assembly requesting, bool refOnly)
                    {
                        return Dispatch(DomainSupport.ResolveHandlers(), name, requesting);
                    };
                }
            }
            return s_raise;
        }

        private static Assembly Dispatch(Delegate[] handlers, string name, Assembly requesting)
        {
            foreach (Delegate d in handlers)
            {
                Assembly a = ((ResolveEventHandler)d)(AppDomain.CurrentDomain, new ResolveEventArgs(name, requesting));
                if (a != null)
                {
                    return a;
                }
            }
            return null;
        }

        // Nanoseconds per raise of AssemblyResolve for `name`, raised `count` times; `answered`
        // is checked on the way so that a benchmark cannot time the wrong path.
        public static double RaiseResolveLoop(string name, int count, bool answered)
        {
            Raise raise = RuntimeRaise();
            Assembly requesting = typeof(BenchSupport).Assembly;
            if ((raise(name, requesting, false) != null) != answered)
            {
                throw new InvalidOperationException("unexpected answer for " + name);
            }
            long start = Stopwatch.GetTimestamp();
            for (int i = 0; i < count; ++i)
            {
                raise(name, requesting, false);
            }
            long ticks = Stopwatch.GetTimestamp() - start;
            return ticks * (1e9 / Stopwatch.Frequency) / count;
        }

        // The floor of the same raise: `handlers` handlers that answer null at once.
        private static Assembly NoAnswer(object sender, ResolveEventArgs args) { return null; }

        public static double RaiseNoOpLoop(string name, int handlers, int count)
        {
            ResolveEventHandler list = null;
            for (int i = 0; i < handlers; ++i)
            {
                list += new ResolveEventHandler(NoAnswer);
            }
            Assembly requesting = typeof(BenchSupport).Assembly;
            long start = Stopwatch.GetTimestamp();
            for (int i = 0; i < count; ++i)
            {
                Dispatch(list.GetInvocationList(), name, requesting);
            }
            long ticks = Stopwatch.GetTimestamp() - start;
            return ticks * (1e9 / Stopwatch.Frequency) / count;
        }

        // --- memory ----------------------------------------------------------------------

        // Bytes of the managed heap in use after a full collection.
        public static long HeapBytes()
        {
            DomainSupport.FullCollection();
            return GC.GetTotalMemory(true);
        }

        // Live bytes that `count` subscriptions of one static handler add to an event's
        // delegate, per subscription: the delegate object and its slot in the invocation list.
        private static ResolveEventHandler s_subscriptions;

        public static double SubscriptionBytes(int count)
        {
            s_subscriptions = null;
            long before = HeapBytes();
            for (int i = 0; i < count; ++i)
            {
                s_subscriptions += new ResolveEventHandler(NoAnswer);
            }
            long after = HeapBytes();
            GC.KeepAlive(s_subscriptions);
            s_subscriptions = null;
            return (double)(after - before) / count;
        }
    }
}
