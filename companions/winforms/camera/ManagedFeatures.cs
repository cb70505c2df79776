// The feature model of a camera for managed code (the dialogs' feature tree): the tree with its
// metadata, values typed and as text with the camera's reason on failure, commands, selectors,
// the features to read again after a write, polling times, settings files and user sets. Over the
// camera library's Corvane2Camera_Feature* entry points (Features.h).
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Corvane2Managed
{
    internal enum FeatureType { Category = 0, Integer = 1, Float = 2, Enumeration = 3, Boolean = 4, Command = 5, String = 6, Register = 7 }

    internal enum FeatureVisibility { Beginner = 0, Expert = 1, Guru = 2, Invisible = 3 }

    internal enum FeatureAccess { None = 0, ReadOnly = 1, WriteOnly = 2, ReadWrite = 3 }

    internal enum FeatureRepresentation
    {
        Unspecified = 0, Linear = 1, Logarithmic = 2, Boolean = 3, PureNumber = 4, HexNumber = 5,
        IPv4Address = 6, MacAddress = 7,
    }

    /// <summary>What the node map declares about a feature; reading it sends nothing to the camera.</summary>
    internal sealed class FeatureInfo
    {
        internal string Name;
        internal string DisplayName;
        internal string ToolTip;
        internal string Description;
        internal FeatureType Type;
        internal FeatureVisibility Visibility;
        internal FeatureAccess DeclaredAccess;
        internal FeatureRepresentation Representation;
        internal string Unit;
        /// <summary>How often a view should read the value again while shown (ms); 0: never.</summary>
        internal long PollingTimeMs;
        internal string[] Children;
        internal string[] Entries;
        internal string[] Selected;
        internal string[] SelectedBy;
        /// <summary>The features to read again after this one is written or executed.</summary>
        internal string[] Invalidates;
    }

    /// <summary>What a feature allows now.</summary>
    internal sealed class FeatureState
    {
        internal bool Implemented;
        internal bool Available;
        internal bool Locked;
        internal string LockedBy;
        internal FeatureAccess Access;
        internal double Min;
        internal double Max;
        internal double Increment;
        internal long MaxLength;
        internal string[] AvailableEntries;
    }

    /// <summary>One feature that a settings save or load could not handle, and why.</summary>
    internal sealed class FeatureFailure
    {
        internal string Feature;
        internal CameraStatus Status;
        internal string Reason;
    }

    public abstract partial class ManagedCameraBase
    {
        /// <summary>The feature model of the bound camera.</summary>
        internal ManagedFeatures Features { get { return new ManagedFeatures(this); } }
    }

    internal sealed class ManagedFeatures
    {
        readonly ManagedCameraBase m_camera;

        internal ManagedFeatures(ManagedCameraBase camera)
        {
            m_camera = camera;
        }

        IntPtr Handle { get { return Native.HandleOf(m_camera.Kind, m_camera.View); } }

        /// <summary>The name of the tree's root category.</summary>
        internal string RootName { get { return "Root"; } }

        /// <summary>Every feature, categories included, in node-map order.</summary>
        internal CameraStatus GetNames(out string[] names)
        {
            IntPtr handle = Handle;
            string text;
            CameraStatus status = ReadText((b, c) => { int n; int s = Native.FeatureNames(handle, b, c, out n); return Tuple.Create(s, n); }, out text);
            names = Split(text, '\n');
            return status;
        }

        internal CameraStatus GetInfo(string name, out FeatureInfo info)
        {
            info = null;
            IntPtr handle = Handle;
            var ints = new int[4];
            long polling;
            var status = (CameraStatus)Native.FeatureInfo(handle, name, ints, out polling);
            if (status != CameraStatus.Ok)
                return status;
            var texts = new string[9];
            for (int tag = 0; tag < texts.Length; ++tag) {
                int t = tag;
                status = ReadText((b, c) => { int n; int s = Native.FeatureInfoText(handle, name, t, b, c, out n); return Tuple.Create(s, n); }, out texts[tag]);
                if (status != CameraStatus.Ok)
                    return status;
            }
            info = new FeatureInfo {
                Name = name, Type = (FeatureType)ints[0], Visibility = (FeatureVisibility)ints[1],
                DeclaredAccess = (FeatureAccess)ints[2], Representation = (FeatureRepresentation)ints[3],
                PollingTimeMs = polling, DisplayName = texts[0], ToolTip = texts[1], Description = texts[2],
                Unit = texts[3], Children = Split(texts[4], '\n'), Entries = Split(texts[5], '\n'),
                Selected = Split(texts[6], '\n'), SelectedBy = Split(texts[7], '\n'), Invalidates = Split(texts[8], '\n'),
            };
            return CameraStatus.Ok;
        }

        /// <summary>The features to read again after `name` is written or executed.</summary>
        internal string[] Invalidated(string name)
        {
            FeatureInfo info;
            return GetInfo(name, out info) == CameraStatus.Ok ? info.Invalidates : new string[0];
        }

        /// <summary>The camera's polling time for `name` (ms); 0 when it declares none.</summary>
        internal long PollingTimeMs(string name)
        {
            FeatureInfo info;
            return GetInfo(name, out info) == CameraStatus.Ok ? info.PollingTimeMs : 0;
        }

        /// <summary>The features that selector `name` selects.</summary>
        internal string[] SelectedBy(string selector)
        {
            FeatureInfo info;
            return GetInfo(selector, out info) == CameraStatus.Ok ? info.Selected : new string[0];
        }

        internal CameraStatus GetState(string name, out FeatureState state, out string reason)
        {
            state = null;
            IntPtr handle = Handle;
            var flags = new int[4];
            var numbers = new double[4];
            string text;
            CameraStatus status = ReadText((b, c) => { int n; int s = Native.FeatureState(handle, name, flags, numbers, b, c, out n); return Tuple.Create(s, n); }, out text);
            if (status != CameraStatus.Ok) {
                reason = text;
                return status;
            }
            reason = "";
            int tab = text.LastIndexOf('\t');
            state = new FeatureState {
                Implemented = flags[0] != 0, Available = flags[1] != 0, Locked = flags[2] != 0,
                Access = (FeatureAccess)flags[3], Min = numbers[0], Max = numbers[1], Increment = numbers[2],
                MaxLength = (long)numbers[3],
                AvailableEntries = Split(tab >= 0 ? text.Substring(0, tab) : text, '\n'),
                LockedBy = tab >= 0 ? text.Substring(tab + 1) : "",
            };
            return CameraStatus.Ok;
        }

        /// <summary>The value as text; on failure `reason` says why.</summary>
        internal CameraStatus Read(string name, out string value, out string reason)
        {
            IntPtr handle = Handle;
            string text;
            CameraStatus status = ReadText((b, c) => { int n; int s = Native.FeatureRead(handle, name, b, c, out n); return Tuple.Create(s, n); }, out text);
            value = status == CameraStatus.Ok ? text : "";
            reason = status == CameraStatus.Ok ? "" : text;
            return status;
        }

        internal CameraStatus Write(string name, string value, out string reason)
        {
            IntPtr handle = Handle;
            string text;
            CameraStatus status = ReadText((b, c) => { int n; int s = Native.FeatureWrite(handle, name, value, b, c, out n); return Tuple.Create(s, n); }, out text);
            reason = text;
            return status;
        }

        internal CameraStatus Execute(string name, out string reason)
        {
            IntPtr handle = Handle;
            string text;
            CameraStatus status = ReadText((b, c) => { int n; int s = Native.FeatureExecute(handle, name, b, c, out n); return Tuple.Create(s, n); }, out text);
            reason = text;
            return status;
        }

        internal CameraStatus ReadInteger(string name, out long value) { return (CameraStatus)Native.FeatureReadInteger(Handle, name, out value); }
        internal CameraStatus WriteInteger(string name, long value) { return (CameraStatus)Native.FeatureWriteInteger(Handle, name, value); }
        internal CameraStatus ReadFloat(string name, out double value) { return (CameraStatus)Native.FeatureReadFloat(Handle, name, out value); }
        internal CameraStatus WriteFloat(string name, double value) { return (CameraStatus)Native.FeatureWriteFloat(Handle, name, value); }
        internal CameraStatus ReadBoolean(string name, out bool value)
        {
            int v;
            var status = (CameraStatus)Native.FeatureReadBoolean(Handle, name, out v);
            value = v != 0;
            return status;
        }
        internal CameraStatus WriteBoolean(string name, bool value) { return (CameraStatus)Native.FeatureWriteBoolean(Handle, name, value ? 1 : 0); }

        /// <summary>Saves every writable feature to `path` (docs/CAMERAS.md, "Settings files").</summary>
        internal CameraStatus SaveSettings(string path, out FeatureFailure[] failures)
        {
            IntPtr handle = Handle;
            string text;
            CameraStatus status = ReadText((b, c) => { int n; int s = Native.FeatureSaveSettings(handle, path, b, c, out n); return Tuple.Create(s, n); }, out text);
            failures = Failures(text);
            return status;
        }

        /// <summary>Loads `path`; every line that failed is in `failures`, the rest is applied.</summary>
        internal CameraStatus LoadSettings(string path, out FeatureFailure[] failures)
        {
            IntPtr handle = Handle;
            string text;
            CameraStatus status = ReadText((b, c) => { int n; int s = Native.FeatureLoadSettings(handle, path, b, c, out n); return Tuple.Create(s, n); }, out text);
            failures = Failures(text);
            return status;
        }

        internal CameraStatus GetUserSets(out string[] sets)
        {
            IntPtr handle = Handle;
            string text;
            CameraStatus status = ReadText((b, c) => { int n; int s = Native.FeatureUserSets(handle, b, c, out n); return Tuple.Create(s, n); }, out text);
            sets = Split(text, '\n');
            return status;
        }
        internal CameraStatus LoadUserSet(string set) { return (CameraStatus)Native.FeatureLoadUserSet(Handle, set); }
        internal CameraStatus SaveUserSet(string set) { return (CameraStatus)Native.FeatureSaveUserSet(Handle, set); }
        internal CameraStatus GetDefaultUserSet(out string set)
        {
            IntPtr handle = Handle;
            return ReadText((b, c) => { int n; int s = Native.FeatureGetDefaultUserSet(handle, b, c, out n); return Tuple.Create(s, n); }, out set);
        }
        internal CameraStatus SetDefaultUserSet(string set) { return (CameraStatus)Native.FeatureSetDefaultUserSet(Handle, set); }

        // Calls `call` with a buffer, again with a larger one when the text did not fit.
        static CameraStatus ReadText(Func<byte[], int, Tuple<int, int>> call, out string text)
        {
            byte[] buffer = new byte[512];
            for (;;) {
                Tuple<int, int> result = call(buffer, buffer.Length);
                int length = Math.Max(0, result.Item2);
                if (length < buffer.Length) {
                    text = Encoding.UTF8.GetString(buffer, 0, length);
                    return (CameraStatus)result.Item1;
                }
                buffer = new byte[length + 1];
            }
        }

        static string[] Split(string text, char separator)
        {
            return string.IsNullOrEmpty(text) ? new string[0] : text.Split(separator);
        }

        static FeatureFailure[] Failures(string text)
        {
            var list = new List<FeatureFailure>();
            foreach (string line in Split(text, '\n')) {
                if (line.Length == 0)
                    continue;
                string[] parts = line.Split(new[] { '\t' }, 3);
                int code;
                list.Add(new FeatureFailure {
                    Feature = parts[0],
                    Status = parts.Length > 1 && int.TryParse(parts[1], out code) ? (CameraStatus)code : CameraStatus.NotSupported,
                    Reason = parts.Length > 2 ? parts[2] : "",
                });
            }
            return list.ToArray();
        }

        // The camera library's feature entry points; names are UTF-8 (Mono marshals LPStr as UTF-8).
        static class Native
        {
            const string Library = "Corvane2Camera_v140";

            [DllImport(Library, EntryPoint = "Corvane2Camera_HandleOf")]
            internal static extern IntPtr HandleOf(int kind, IntPtr view);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureNames")]
            internal static extern int FeatureNames(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureInfo")]
            internal static extern int FeatureInfo(IntPtr camera, string name, [Out] int[] ints, out long pollingTimeMs);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureInfoText")]
            internal static extern int FeatureInfoText(IntPtr camera, string name, int tag, [Out] byte[] buffer, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureState")]
            internal static extern int FeatureState(IntPtr camera, string name, [Out] int[] flags, [Out] double[] numbers, [Out] byte[] buffer, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureRead")]
            internal static extern int FeatureRead(IntPtr camera, string name, [Out] byte[] buffer, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureWrite")]
            internal static extern int FeatureWrite(IntPtr camera, string name, string value, [Out] byte[] reason, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureReadInteger")]
            internal static extern int FeatureReadInteger(IntPtr camera, string name, out long value);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureWriteInteger")]
            internal static extern int FeatureWriteInteger(IntPtr camera, string name, long value);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureReadFloat")]
            internal static extern int FeatureReadFloat(IntPtr camera, string name, out double value);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureWriteFloat")]
            internal static extern int FeatureWriteFloat(IntPtr camera, string name, double value);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureReadBoolean")]
            internal static extern int FeatureReadBoolean(IntPtr camera, string name, out int value);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureWriteBoolean")]
            internal static extern int FeatureWriteBoolean(IntPtr camera, string name, int value);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureExecute")]
            internal static extern int FeatureExecute(IntPtr camera, string name, [Out] byte[] reason, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureSaveSettings")]
            internal static extern int FeatureSaveSettings(IntPtr camera, string path, [Out] byte[] failures, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureLoadSettings")]
            internal static extern int FeatureLoadSettings(IntPtr camera, string path, [Out] byte[] failures, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureUserSets")]
            internal static extern int FeatureUserSets(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureLoadUserSet")]
            internal static extern int FeatureLoadUserSet(IntPtr camera, string set);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureSaveUserSet")]
            internal static extern int FeatureSaveUserSet(IntPtr camera, string set);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureGetDefaultUserSet")]
            internal static extern int FeatureGetDefaultUserSet(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);
            [DllImport(Library, EntryPoint = "Corvane2Camera_FeatureSetDefaultUserSet")]
            internal static extern int FeatureSetDefaultUserSet(IntPtr camera, string set);
        }
    }
}
