// Managed helpers that both the tests' and the benchmarks' helper assemblies carry: the current
// domain's AssemblyResolve subscriptions, seen from inside, and full collections. Called from C++
// with mono_runtime_invoke (never through the library).
using System;
using System.Reflection;

namespace Corvane2Support
{
    public static class DomainSupport
    {
        // The handlers the domain's AssemblyResolve event holds, in subscription order.
        public static Delegate[] ResolveHandlers()
        {
            FieldInfo field = typeof(AppDomain).GetField("AssemblyResolve",
                BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public);
            Delegate handlers = (Delegate)field.GetValue(AppDomain.CurrentDomain);
            return handlers == null ? new Delegate[0] : handlers.GetInvocationList();
        }

        public static int ResolveSubscriptionCount()
        {
            return ResolveHandlers().Length;
        }

        public static void FullCollection()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
        }
    }
}
