// What every probe member does first: record its entry in the journal (when recording is on) and
// throw when a test told it to. Shared with the GUI probe through InternalsVisibleTo.
using System;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

[assembly: InternalsVisibleTo("Corv2CameraControl_v140")]

namespace Corvane2Managed.Probing
{
    // The instructions in force, as of one settings generation of the journal library.
    internal sealed class JournalSettings
    {
        internal readonly int Generation;
        internal readonly bool Recording;
        internal readonly bool AnyThrowing;
        internal readonly bool ShowModalAnswer;

        internal JournalSettings(int generation, bool recording, bool anyThrowing, bool showModalAnswer)
        {
            Generation = generation;
            Recording = recording;
            AnyThrowing = anyThrowing;
            ShowModalAnswer = showModalAnswer;
        }
    }

    // Gives a probe object its id and reports its finalization. Held only by its probe object, so
    // it becomes unreachable with it; this keeps a finalizer off the companions' public classes.
    internal sealed class ProbeTag
    {
        internal readonly int Id = JournalNative.corvane2_probe_next_id();

        ~ProbeTag()
        {
            try { JournalNative.corvane2_probe_finalized(Id); }
            catch (Exception) { } // an exception on the finalizer thread would end the process
        }
    }

    internal static class Journal
    {
        static readonly object sync = new object();
        static volatile JournalSettings current = new JournalSettings(0, true, false, false);

        static readonly object selectionSync = new object();
        static int selectionGeneration; // the journal's generations start at 1
        static ManagedZVTGuid[] selection;

        // The journal library's settings generation: read on every call, so read in place rather
        // than through a P/Invoke (a benchmark's calls should cost little more than the bridge's).
        static readonly IntPtr generationAddress = JournalNative.corvane2_probe_generation_address();

        // The settings in force, reloaded only when a test changed something.
        static JournalSettings Settings()
        {
            JournalSettings s = current;
            return s.Generation == Marshal.ReadInt32(generationAddress) ? s : Reload();
        }

        static JournalSettings Reload()
        {
            lock (sync)
            {
                int generation, recording, anyThrowing, showModalAnswer;
                JournalNative.corvane2_probe_settings(out generation, out recording, out anyThrowing,
                                                      out showModalAnswer);
                // Handles of exceptions that Clear() dropped: only managed code can free them.
                uint released;
                while ((released = JournalNative.corvane2_probe_take_released()) != 0)
                    GCHandle.FromIntPtr(new IntPtr(released)).Free();
                JournalSettings s = new JournalSettings(generation, recording != 0, anyThrowing != 0,
                                                        showModalAnswer != 0);
                current = s;
                return s;
            }
        }

        // A member without arguments (constructors included: member "ctor").
        internal static JournalSettings Call(string cls, ProbeTag tag, string member)
        {
            JournalSettings s = Settings();
            if (s.Recording) Record(cls, tag, member, "");
            ThrowIfTold(s, cls, member, null);
            return s;
        }

        internal static JournalSettings Call(string cls, ProbeTag tag, string member, int value)
        {
            JournalSettings s = Settings();
            if (s.Recording) Record(cls, tag, member, value.ToString(CultureInfo.InvariantCulture));
            ThrowIfTold(s, cls, member, null);
            return s;
        }

        // `alsoThrowFrom`: a second name that makes this member throw (the declaring class's).
        internal static JournalSettings Call(string cls, ProbeTag tag, string member, IntPtr value,
                                             string alsoThrowFrom)
        {
            JournalSettings s = Settings();
            if (s.Recording)
                Record(cls, tag, member,
                       "0x" + unchecked((ulong)value.ToInt64()).ToString("x", CultureInfo.InvariantCulture));
            ThrowIfTold(s, cls, member, alsoThrowFrom);
            return s;
        }

        internal static JournalSettings CallWithText(string cls, ProbeTag tag, string member, string text)
        {
            JournalSettings s = Settings();
            if (s.Recording) Record(cls, tag, member, CodeUnits(text));
            ThrowIfTold(s, cls, member, null);
            return s;
        }

        internal static JournalSettings CallWithCamera(string cls, ProbeTag tag, string member,
                                                       ManagedCameraBase camera)
        {
            JournalSettings s = Settings();
            if (s.Recording) Record(cls, tag, member, camera == null ? "null" : camera.JournalName);
            ThrowIfTold(s, cls, member, null);
            return s;
        }

        internal static string Name(string cls, ProbeTag tag)
        {
            return cls + "#" + tag.Id.ToString(CultureInfo.InvariantCulture);
        }

        static void Record(string cls, ProbeTag tag, string member, string args)
        {
            JournalNative.corvane2_probe_record(Name(cls, tag) + "." + member + "(" + args + ")");
        }

        // "[0041 FFE9]": the string's UTF-16 code units; "[]" when empty, "null" for null.
        static string CodeUnits(string text)
        {
            if (text == null) return "null";
            StringBuilder b = new StringBuilder(2 + text.Length * 5);
            b.Append('[');
            for (int i = 0; i < text.Length; ++i)
            {
                if (i > 0) b.Append(' ');
                b.Append(((int)text[i]).ToString("X4", CultureInfo.InvariantCulture));
            }
            return b.Append(']').ToString();
        }

        static void ThrowIfTold(JournalSettings s, string cls, string member, string alsoThrowFrom)
        {
            if (!s.AnyThrowing) return;
            string where = cls + "." + member;
            if (JournalNative.corvane2_probe_throws(where) == 0 &&
                (alsoThrowFrom == null || JournalNative.corvane2_probe_throws(alsoThrowFrom) == 0))
                return;

            InvalidOperationException ex = new InvalidOperationException(
                "probe failure " +
                JournalNative.corvane2_probe_next_failure().ToString(CultureInfo.InvariantCulture) +
                " in " + where);
            // Tests compare this object with what reached them; the journal keeps it alive.
            IntPtr handle = GCHandle.ToIntPtr(GCHandle.Alloc(ex));
            uint previous = JournalNative.corvane2_probe_swap_thrown(unchecked((uint)handle.ToInt64()));
            if (previous != 0) GCHandle.FromIntPtr(new IntPtr(previous)).Free();
            throw ex;
        }

        // The selection a test set, as a ManagedZVTGuid[] (null when told so). Built again only
        // when the selection changed, with the words fetched in one call, so that selections of
        // a hundred thousand identifiers stay cheap to hand out.
        internal static ManagedZVTGuid[] Selection()
        {
            lock (selectionSync)
            {
                while (true)
                {
                    int generation, length, nullCount;
                    bool isNull = JournalNative.corvane2_probe_selection_shape(
                        out generation, out length, out nullCount) != 0;
                    if (generation == selectionGeneration) return selection;
                    if (isNull)
                    {
                        selection = null;
                        selectionGeneration = generation;
                        return null;
                    }
                    uint[] words = new uint[length * 4];
                    int[] nulls = new int[nullCount];
                    if (JournalNative.corvane2_probe_selection_copy(generation, words, words.Length,
                                                                    nulls, nulls.Length) == 0)
                        continue; // changed meanwhile
                    ManagedZVTGuid[] guids = new ManagedZVTGuid[length];
                    for (int i = 0; i < length; ++i)
                    {
                        ManagedZVTGuid g = new ManagedZVTGuid();
                        g.value0 = words[4 * i];
                        g.value1 = words[4 * i + 1];
                        g.value2 = words[4 * i + 2];
                        g.value3 = words[4 * i + 3];
                        guids[i] = g;
                    }
                    foreach (int n in nulls) guids[n] = null;
                    selection = guids;
                    selectionGeneration = generation;
                    return guids;
                }
            }
        }
    }
}
