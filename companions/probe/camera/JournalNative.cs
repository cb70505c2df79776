// The journal library's entry points (native/ProbeJournal.cpp), reached by P/Invoke. The test
// programs link that library, so the runtime finds it already loaded in the process.
using System;
using System.Runtime.InteropServices;

namespace Corvane2Managed.Probing
{
    internal static class JournalNative
    {
        const string Library = "Corvane2ProbeJournal";

        [DllImport(Library)] internal static extern int corvane2_probe_next_id();
        [DllImport(Library)] internal static extern int corvane2_probe_next_failure();
        [DllImport(Library)] internal static extern IntPtr corvane2_probe_generation_address();
        [DllImport(Library)]
        internal static extern void corvane2_probe_settings(
            out int generation, out int recording, out int anyThrowing, out int showModalAnswer);
        [DllImport(Library)]
        internal static extern int corvane2_probe_throws(
            [MarshalAs(UnmanagedType.LPStr)] string classAndMember);
        [DllImport(Library)]
        internal static extern void corvane2_probe_record([MarshalAs(UnmanagedType.LPStr)] string entry);
        [DllImport(Library)] internal static extern uint corvane2_probe_swap_thrown(uint handle);
        [DllImport(Library)] internal static extern uint corvane2_probe_take_released();
        [DllImport(Library)]
        internal static extern int corvane2_probe_selection_shape(
            out int generation, out int length, out int nullCount);
        [DllImport(Library)]
        internal static extern int corvane2_probe_selection_copy(
            int generation, [Out] uint[] words, int wordCount, [Out] int[] nullIndices, int nullCount);
        [DllImport(Library)] internal static extern void corvane2_probe_finalized(int id);
    }
}
