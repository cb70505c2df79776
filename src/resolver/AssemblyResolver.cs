// The handler that the application domain's AssemblyResolve event calls. The decision (is this
// one of our references, and where is our folder) is made in C++ behind an internal call; only
// the final load happens here, so that its exception reaches the requester unchanged.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace AssemblyResolver
{
    internal static class AssemblyResolver
    {
        // One more subscription per call, to the domain current on the calling thread.
        private static void Subscribe()
        {
            AppDomain.CurrentDomain.AssemblyResolve += new ResolveEventHandler(OnResolveFailed);
        }

        // Outcomes of FindCandidatePath.
        private const int NoAnswer = 0, Answer = 1, OutOfMemory = 2, Failure = 3;

        // The library's reference list (its reference table, read natively when the IL half was
        // loaded), the module lookup and the module path are all consulted by the decision.
        private static Assembly OnResolveFailed(object sender, ResolveEventArgs args)
        {
            IntPtr text;
            switch (FindCandidatePath(args.Name, out text))
            {
                case Answer:
                    return Assembly.LoadFrom(Marshal.PtrToStringUni(text));
                case OutOfMemory:
                    throw new OutOfMemoryException();
                case Failure:
                    throw new InvalidOperationException("Corvane2GUI companion resolver: " +
                        (text == IntPtr.Zero ? "native failure" : Marshal.PtrToStringUni(text)));
                default:
                    return null;
            }
        }

        // The decision. On Answer, text is the candidate path; on Failure, a message, or zero.
        // The text is valid until the next call on this thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int FindCandidatePath(string requestedName, out IntPtr text);
    }
}
