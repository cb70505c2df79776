// The handler that the application domain's AssemblyResolve event calls. The decision (is this
// one of our references, and where is our folder) is made in C++ behind an internal call; only
// the final load happens here, so that its exception reaches the requester unchanged.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace AssemblyResolver
{
    internal static class AssemblyResolver
    {
        // One more subscription per call, to the domain current on the calling thread.
        private static void Subscribe()
        {
            AppDomain.CurrentDomain.AssemblyResolve += new ResolveEventHandler(OnResolveFailed);
        }

        // The library's reference list (its reference table, read natively when the IL half was
        // loaded), the module lookup and the module path are all consulted by the decision.
        private static Assembly OnResolveFailed(object sender, ResolveEventArgs args)
        {
            string candidate = FindCandidatePath(args.Name);
            return candidate == null ? null : Assembly.LoadFrom(candidate);
        }

        // Null when the request is not ours to serve.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string FindCandidatePath(string requestedName);
    }
}
