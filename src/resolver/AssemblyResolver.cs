// The handler that the application domain's AssemblyResolve event calls. The decision (is this
// one of our references, and where is our folder) is made in C++ behind an internal call; only
// the final load happens here, so that its exception reaches the requester unchanged.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace AssemblyResolver
{
    // The library's reference list is mscorlib, System, the GUI companion and the camera
    // companion, in that order, and this handler answers a failed load of each from the library's
    // folder. The compiler records a reference where a type of it is first used, so this
    // attribute, the IL half's first use of System (the runtime helpers before it use mscorlib, the
    // call sites after it the companions), keeps System in the list, in its place.
    [System.ComponentModel.Description("Answers AssemblyResolve for the library's references")]
    internal static class AssemblyResolver
    {
        // One more subscription per call, to the current domain: the root domain, in which the
        // runtime layer runs every call.
        private static void Subscribe()
        {
            AppDomain.CurrentDomain.AssemblyResolve += new ResolveEventHandler(OnResolveFailed);
        }

        // Outcomes of FindCandidatePath.
        private const int NoAnswer = 0, Answer = 1, OutOfMemory = 2, Failure = 3;

        // The library's reference list (its reference table, read natively when the IL half was
        // loaded) and the library's folder (taken at the first subscription) decide.
        private static Assembly OnResolveFailed(object sender, ResolveEventArgs args)
        {
            IntPtr text;
            int outcome = FindCandidatePath(args.Name, out text);
            string answer = null;
            try
            {
                if (text != IntPtr.Zero)
                {
                    answer = Marshal.PtrToStringUni(text);
                }
            }
            finally
            {
                ReleaseText(text);
            }
            switch (outcome)
            {
                case Answer:
                    return Assembly.LoadFrom(answer);
                case OutOfMemory:
                    throw new OutOfMemoryException();
                case Failure:
                    throw new InvalidOperationException("Corvane2GUI companion resolver: " +
                        (answer ?? "native failure"));
                default:
                    return null;
            }
        }

        // The decision. On Answer, text is the candidate path; on Failure, a message, or zero;
        // otherwise zero. A text that is not zero is native memory, given back with ReleaseText.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int FindCandidatePath(string requestedName, out IntPtr text);

        // Gives back a text made by FindCandidatePath; zero is ignored.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ReleaseText(IntPtr text);
    }
}
