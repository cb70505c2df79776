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

        private static Assembly OnResolveFailed(object sender, ResolveEventArgs args)
        {
            AssemblyName[] references = Assembly.GetExecutingAssembly().GetReferencedAssemblies();
            string[] referenceNames = new string[references.Length];
            for (int i = 0; i < references.Length; ++i)
            {
                referenceNames[i] = references[i].FullName;
            }
            string candidate = FindCandidatePath(args.Name, referenceNames);
            return candidate == null ? null : Assembly.LoadFrom(candidate);
        }

        // Null when the request is not ours to serve.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string FindCandidatePath(string requestedName, string[] referenceNames);
    }
}
