// Managed helpers for the runtime tests: look at the application domain from inside, the way only
// managed code can (beside DomainSupport.cs, which the benchmarks share). Called from C++ with
// mono_runtime_invoke (never through the library).
using System;
using System.Collections.Generic;
using System.Reflection;
using Corvane2Support;

namespace Corvane2Tests
{
    public static class TestSupport
    {
        private static string Describe(Exception e)
        {
            if (e is TargetInvocationException && e.InnerException != null)
            {
                e = e.InnerException;
            }
            return "throws " + e.GetType().FullName + ": " + e.Message;
        }

        // Asks every subscribed handler directly, as the runtime would after a failed search:
        // one answer per handler, "null", the loaded assembly's location, or what it threw.
        public static string[] AskHandlers(string requestedName)
        {
            List<string> answers = new List<string>();
            foreach (Delegate handler in DomainSupport.ResolveHandlers())
            {
                try
                {
                    Assembly answer = (Assembly)handler.DynamicInvoke(null, new ResolveEventArgs(requestedName));
                    answers.Add(answer == null ? "null" : answer.Location);
                }
                catch (Exception e)
                {
                    answers.Add(Describe(e));
                }
            }
            return answers.ToArray();
        }

        // Asks every subscribed handler for requestedName again and again until the allocations
        // on the way have started `collections` collections; returns the number of answers that
        // were not null. (Each answer crosses the handler's internal call, so this shows whether
        // a collection started under it is survived.)
        public static int AskHandlersUntilCollected(string requestedName, int collections)
        {
            Delegate[] handlers = DomainSupport.ResolveHandlers();
            int start = GC.CollectionCount(0);
            int answered = 0;
            for (int i = 0; i < 10000000 && GC.CollectionCount(0) - start < collections; ++i)
            {
                foreach (Delegate handler in handlers)
                {
                    ResolveEventHandler resolve = (ResolveEventHandler)handler;
                    if (resolve(null, new ResolveEventArgs(requestedName)) != null)
                    {
                        ++answered;
                    }
                }
            }
            return GC.CollectionCount(0) - start >= collections ? answered : -1;
        }

        // Assembly.Load through the runtime's own search (and, when it fails, the event).
        public static string Load(string name)
        {
            try
            {
                return Assembly.Load(name).Location;
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        // Location of the loaded assembly of that simple name, or "" when none is loaded.
        public static string LocationOfLoaded(string simpleName)
        {
            foreach (Assembly a in AppDomain.CurrentDomain.GetAssemblies())
            {
                if (a.GetName().Name == simpleName)
                {
                    return a.Location;
                }
            }
            return "";
        }

        // Display names of this library's IL half references, in table order.
        public static string[] ReferencesOf(string simpleName)
        {
            foreach (Assembly a in AppDomain.CurrentDomain.GetAssemblies())
            {
                if (a.GetName().Name == simpleName)
                {
                    List<string> names = new List<string>();
                    foreach (AssemblyName r in a.GetReferencedAssemblies())
                    {
                        names.Add(r.FullName);
                    }
                    return names.ToArray();
                }
            }
            return new string[0];
        }

        // Allocates and collects without pause from StartCollecting() until StopCollecting()
        // (another thread's stress). The collecting thread only reads the flag: a StopCollecting()
        // that comes before its first round still ends it. WaitUntilCollecting() returns once
        // that thread has finished a collection.
        private static volatile bool s_collecting;
        private static volatile bool s_collected;
        public static void StartCollecting()
        {
            s_collected = false;
            s_collecting = true;
        }
        public static void CollectUntilStopped()
        {
            while (s_collecting)
            {
                object[] garbage = new object[256];
                for (int i = 0; i < garbage.Length; ++i) garbage[i] = new byte[64];
                GC.Collect();
                s_collected = true;
            }
        }
        public static void WaitUntilCollecting()
        {
            while (!s_collected && s_collecting) System.Threading.Thread.Sleep(1);
        }
        public static void StopCollecting() { s_collecting = false; }
    }
}
