// The managed camera API: managed camera objects bound to a native camera of the camera library,
// and the managed camera identifier. The public members are the ones the GUI library uses; the
// internal ones are for the dialogs of Corv2CameraControl_v140.
using System;
using System.Runtime.CompilerServices;
using System.Text;

[assembly: InternalsVisibleTo("Corv2CameraControl_v140")]

namespace Corvane2Managed
{
    /// <summary>Pixel formats of the camera library (same numeric values).</summary>
    internal enum CameraPixelFormat
    {
        Mono8 = 0,
        Mono16 = 1,
        Rgb8 = 2,
        BayerRG8 = 3,
        BayerGR8 = 4,
        BayerGB8 = 5,
        BayerBG8 = 6,
    }

    /// <summary>Where a triggered acquisition takes its trigger from (same numeric values).</summary>
    internal enum CameraTriggerSource
    {
        Software = 0,
        Line0 = 1,
        Line1 = 2,
    }

    /// <summary>A camera identifier: four 32-bit words.</summary>
    public class ManagedZVTGuid
    {
        public uint value0;
        public uint value1;
        public uint value2;
        public uint value3;

        internal static ManagedZVTGuid FromWords(uint[] words)
        {
            return new ManagedZVTGuid {
                value0 = words[0], value1 = words[1], value2 = words[2], value3 = words[3] };
        }

        internal bool SameAs(ManagedZVTGuid other)
        {
            return other != null && value0 == other.value0 && value1 == other.value1 &&
                   value2 == other.value2 && value3 == other.value3;
        }

        /// <summary>The identifier as xxxxxxxx-xxxxxxxx-xxxxxxxx-xxxxxxxx (hex words 0 to 3).</summary>
        internal string Format()
        {
            return string.Format("{0:x8}-{1:x8}-{2:x8}-{3:x8}", value0, value1, value2, value3);
        }
    }

    /// <summary>
    /// A managed camera object bound by SetCamera to a native camera, which stays its owner's:
    /// it is never copied, opened behind the owner's back or destroyed here.
    /// Every getter GetX(out value) returns the status of its own call (no status is shared
    /// between threads); the property X is the value alone (0, false or empty on failure).
    /// Other files add members to this partial class; they reach the camera through Handle.
    /// </summary>
    public abstract partial class ManagedCameraBase
    {
        IntPtr m_camera;
        Binding m_binding;

        // The handle of one view, made on first use.
        sealed class Binding
        {
            internal readonly IntPtr View;
            internal readonly IntPtr Handle;
            internal Binding(IntPtr view, IntPtr handle) { View = view; Handle = handle; }
        }

        internal ManagedCameraBase()
        {
        }

        /// <summary>Binds this object to a native camera view (0 unbinds it).</summary>
        public void SetCamera(IntPtr camera)
        {
            m_camera = camera;
        }

        /// <summary>The camera library's kind number of the bound view: 0 Camera, 1 GigECamera.</summary>
        internal abstract int Kind { get; }

        /// <summary>The kind as shown to users.</summary>
        internal abstract string KindName { get; }

        internal IntPtr View { get { return m_camera; } }
        internal bool IsBound { get { return m_camera != IntPtr.Zero; } }

        /// <summary>The camera library's handle of the bound camera (Corvane2Camera_HandleOf);
        /// zero when unbound, and every call then answers NotSupported.</summary>
        internal IntPtr Handle
        {
            get {
                IntPtr view = m_camera;
                if (view == IntPtr.Zero)
                    return IntPtr.Zero;
                Binding binding = m_binding;
                if (binding == null || binding.View != view) {
                    binding = new Binding(view, NativeCamera.HandleOf(Kind, view));
                    m_binding = binding;
                }
                return binding.Handle;
            }
        }

        // --- identity -------------------------------------------------------------------------

        internal string ModelName { get { string v; GetModelName(out v); return v; } }
        internal string SerialNumber { get { string v; GetSerialNumber(out v); return v; } }
        internal string VendorName { get { string v; GetVendorName(out v); return v; } }
        internal string FirmwareVersion { get { string v; GetFirmwareVersion(out v); return v; } }
        internal string UserDefinedName { get { string v; GetUserDefinedName(out v); return v; } }
        /// <summary>"GigE Vision", "USB3 Vision" or "Simulated".</summary>
        internal string Protocol { get { string v; GetProtocol(out v); return v; } }
        /// <summary>The IPv4 address of a GigE Vision camera, else empty.</summary>
        internal string Address { get { string v; GetAddress(out v); return v; } }
        /// <summary>The unit of the gain values: "dB", or "raw" for a camera's own units.</summary>
        internal string GainUnit { get { string v; GetGainUnit(out v); return v; } }

        internal CameraStatus GetModelName(out string value) { return ReadText(NativeCamera.GetModelName, out value); }
        internal CameraStatus GetSerialNumber(out string value) { return ReadText(NativeCamera.GetSerialNumber, out value); }
        internal CameraStatus GetVendorName(out string value) { return ReadText(NativeCamera.GetVendorName, out value); }
        internal CameraStatus GetFirmwareVersion(out string value) { return ReadText(NativeCamera.GetFirmwareVersion, out value); }
        internal CameraStatus GetUserDefinedName(out string value) { return ReadText(NativeCamera.GetUserDefinedName, out value); }
        internal CameraStatus GetProtocol(out string value) { return ReadText(NativeCamera.GetProtocol, out value); }
        internal CameraStatus GetAddress(out string value) { return ReadText(NativeCamera.GetAddress, out value); }
        internal CameraStatus GetGainUnit(out string value) { return ReadText(NativeCamera.GetGainUnit, out value); }

        /// <summary>Sets the camera's user-defined name (UTF-8); a null name is OutOfRange.</summary>
        internal CameraStatus SetUserDefinedName(string name)
        {
            byte[] utf8 = null;
            if (name != null) {
                int count = Encoding.UTF8.GetByteCount(name);
                utf8 = new byte[count + 1];
                Encoding.UTF8.GetBytes(name, 0, name.Length, utf8, 0);
            }
            return (CameraStatus)NativeCamera.SetUserDefinedName(Handle, utf8);
        }

        /// <summary>The camera's identifier, or null when the camera library refuses it.</summary>
        internal ManagedZVTGuid Guid { get { ManagedZVTGuid v; GetGuid(out v); return v; } }
        internal CameraStatus GetGuid(out ManagedZVTGuid value)
        {
            var words = new uint[4];
            var status = (CameraStatus)NativeCamera.GetGuid(Handle, words);
            value = status == CameraStatus.Ok ? ManagedZVTGuid.FromWords(words) : null;
            return status;
        }

        // --- connection -----------------------------------------------------------------------

        internal CameraStatus Open() { return (CameraStatus)NativeCamera.Open(Handle); }
        internal CameraStatus Close() { return (CameraStatus)NativeCamera.Close(Handle); }
        internal CameraStatus Reset() { return (CameraStatus)NativeCamera.Reset(Handle); }
        internal bool IsOpen { get { bool v; GetIsOpen(out v); return v; } }
        internal CameraStatus GetIsOpen(out bool value) { return Truth(NativeCamera.IsOpen, out value); }

        /// <summary>Control of the open camera was lost (it stopped answering, or was taken over).</summary>
        internal bool ControlLost { get { bool v; GetControlLost(out v); return v; } }
        internal CameraStatus GetControlLost(out bool value) { return Truth(NativeCamera.IsControlLost, out value); }

        // --- acquisition ----------------------------------------------------------------------

        internal CameraStatus StartAcquisition() { return (CameraStatus)NativeCamera.StartAcquisition(Handle); }
        internal CameraStatus StopAcquisition() { return (CameraStatus)NativeCamera.StopAcquisition(Handle); }
        internal bool IsAcquiring { get { bool v; GetIsAcquiring(out v); return v; } }
        internal CameraStatus GetIsAcquiring(out bool value) { return Truth(NativeCamera.IsAcquiring, out value); }

        internal ulong FrameCount { get { ulong v; GetFrameCount(out v); return v; } }
        internal CameraStatus GetFrameCount(out ulong value)
        {
            var status = (CameraStatus)NativeCamera.GetFrameCount(Handle, out value);
            if (status != CameraStatus.Ok)
                value = 0;
            return status;
        }

        /// <summary>Copies the newest Mono8 frame (Width*Height bytes) into buffer.</summary>
        internal CameraStatus GrabFrame(byte[] buffer, uint timeoutMs)
        {
            if (buffer == null)
                throw new ArgumentNullException("buffer");
            return (CameraStatus)NativeCamera.GrabFrame(Handle, buffer, buffer.Length, timeoutMs);
        }

        /// <summary>Copies the newest frame in the camera's pixel format (PayloadSize bytes) into
        /// a buffer pinned by the caller (GCHandleType.Pinned) of bufferSize bytes.</summary>
        internal CameraStatus GrabRawFrame(IntPtr pinnedBuffer, int bufferSize, uint timeoutMs)
        {
            if (pinnedBuffer == IntPtr.Zero)
                throw new ArgumentNullException("pinnedBuffer");
            return (CameraStatus)NativeCamera.GrabRawFrame(Handle, pinnedBuffer, bufferSize, timeoutMs);
        }

        /// <summary>Completed, incomplete and lost frames since the camera was opened.</summary>
        internal ulong[] FrameStatistics { get { ulong[] v; GetFrameStatistics(out v); return v; } }
        internal CameraStatus GetFrameStatistics(out ulong[] counts)
        {
            counts = new ulong[3];
            var status = (CameraStatus)NativeCamera.GetFrameStatistics(Handle, counts);
            if (status != CameraStatus.Ok)
                Array.Clear(counts, 0, counts.Length);
            return status;
        }

        internal int PayloadSize { get { int v; GetPayloadSize(out v); return v; } }
        internal CameraStatus GetPayloadSize(out int value)
        {
            ulong size;
            var status = (CameraStatus)NativeCamera.GetPayloadSize(Handle, out size);
            value = status == CameraStatus.Ok ? (int)Math.Min(size, (ulong)int.MaxValue) : 0;
            return status;
        }

        internal double FrameRate { get { double v; GetFrameRate(out v); return v; } }
        internal CameraStatus GetFrameRate(out double value) { return Number(NativeCamera.GetFrameRate, out value); }
        internal CameraStatus SetFrameRate(double framesPerSecond)
        {
            return (CameraStatus)NativeCamera.SetFrameRate(Handle, framesPerSecond);
        }

        // --- image format ---------------------------------------------------------------------

        internal int Width { get { int v; GetWidth(out v); return v; } }
        internal int Height { get { int v; GetHeight(out v); return v; } }
        internal int SensorWidth { get { int v; GetSensorWidth(out v); return v; } }
        internal int SensorHeight { get { int v; GetSensorHeight(out v); return v; } }
        internal int OffsetX { get { int v; GetOffsetX(out v); return v; } }
        internal int OffsetY { get { int v; GetOffsetY(out v); return v; } }
        internal CameraStatus GetWidth(out int value) { return Count(NativeCamera.GetWidth, out value); }
        internal CameraStatus GetHeight(out int value) { return Count(NativeCamera.GetHeight, out value); }
        internal CameraStatus GetSensorWidth(out int value) { return Count(NativeCamera.GetSensorWidth, out value); }
        internal CameraStatus GetSensorHeight(out int value) { return Count(NativeCamera.GetSensorHeight, out value); }
        internal CameraStatus GetOffsetX(out int value) { return Count(NativeCamera.GetOffsetX, out value); }
        internal CameraStatus GetOffsetY(out int value) { return Count(NativeCamera.GetOffsetY, out value); }
        internal CameraStatus SetWidth(int width) { return SetCount(NativeCamera.SetWidth, width); }
        internal CameraStatus SetHeight(int height) { return SetCount(NativeCamera.SetHeight, height); }
        internal CameraStatus SetOffsetX(int offsetX) { return SetCount(NativeCamera.SetOffsetX, offsetX); }
        internal CameraStatus SetOffsetY(int offsetY) { return SetCount(NativeCamera.SetOffsetY, offsetY); }

        internal CameraPixelFormat PixelFormat { get { CameraPixelFormat v; GetPixelFormat(out v); return v; } }
        internal CameraStatus GetPixelFormat(out CameraPixelFormat value)
        {
            int format;
            var status = (CameraStatus)NativeCamera.GetPixelFormat(Handle, out format);
            value = status == CameraStatus.Ok ? (CameraPixelFormat)format : CameraPixelFormat.Mono8;
            return status;
        }
        internal CameraStatus SetPixelFormat(CameraPixelFormat format)
        {
            return (CameraStatus)NativeCamera.SetPixelFormat(Handle, (int)format);
        }

        // --- exposure (microseconds) ----------------------------------------------------------

        internal double ExposureTime { get { double v; GetExposureTime(out v); return v; } }
        internal double ExposureTimeMin { get { double v; GetExposureTimeMin(out v); return v; } }
        internal double ExposureTimeMax { get { double v; GetExposureTimeMax(out v); return v; } }
        internal CameraStatus GetExposureTime(out double value) { return Number(NativeCamera.GetExposureTime, out value); }
        internal CameraStatus GetExposureTimeMin(out double value) { return Number(NativeCamera.GetExposureTimeMin, out value); }
        internal CameraStatus GetExposureTimeMax(out double value) { return Number(NativeCamera.GetExposureTimeMax, out value); }
        internal CameraStatus SetExposureTime(double microseconds)
        {
            return (CameraStatus)NativeCamera.SetExposureTime(Handle, microseconds);
        }

        internal bool AutoExposure { get { bool v; GetAutoExposure(out v); return v; } }
        internal CameraStatus GetAutoExposure(out bool value) { return Truth(NativeCamera.GetAutoExposure, out value); }
        internal CameraStatus SetAutoExposure(bool enabled)
        {
            return (CameraStatus)NativeCamera.SetAutoExposure(Handle, enabled ? 1 : 0);
        }

        // --- gain (GainUnit) ------------------------------------------------------------------

        internal double Gain { get { double v; GetGain(out v); return v; } }
        internal double GainMin { get { double v; GetGainMin(out v); return v; } }
        internal double GainMax { get { double v; GetGainMax(out v); return v; } }
        internal CameraStatus GetGain(out double value) { return Number(NativeCamera.GetGain, out value); }
        internal CameraStatus GetGainMin(out double value) { return Number(NativeCamera.GetGainMin, out value); }
        internal CameraStatus GetGainMax(out double value) { return Number(NativeCamera.GetGainMax, out value); }
        internal CameraStatus SetGain(double decibels)
        {
            return (CameraStatus)NativeCamera.SetGain(Handle, decibels);
        }

        /// <summary>Whether auto gain is on; null when the camera has none.</summary>
        internal bool? AutoGain
        {
            get {
                bool enabled;
                if (GetAutoGain(out enabled) != CameraStatus.Ok)
                    return null;
                return enabled;
            }
        }
        internal CameraStatus GetAutoGain(out bool value) { return Truth(NativeCamera.GetAutoGain, out value); }
        internal CameraStatus SetAutoGain(bool enabled)
        {
            return (CameraStatus)NativeCamera.SetAutoGain(Handle, enabled ? 1 : 0);
        }

        // --- trigger --------------------------------------------------------------------------

        internal bool TriggerMode { get { bool v; GetTriggerMode(out v); return v; } }
        internal CameraStatus GetTriggerMode(out bool value) { return Truth(NativeCamera.GetTriggerMode, out value); }
        internal CameraStatus SetTriggerMode(bool enabled)
        {
            return (CameraStatus)NativeCamera.SetTriggerMode(Handle, enabled ? 1 : 0);
        }

        internal CameraTriggerSource TriggerSource { get { CameraTriggerSource v; GetTriggerSource(out v); return v; } }
        internal CameraStatus GetTriggerSource(out CameraTriggerSource value)
        {
            int source;
            var status = (CameraStatus)NativeCamera.GetTriggerSource(Handle, out source);
            value = status == CameraStatus.Ok ? (CameraTriggerSource)source : CameraTriggerSource.Software;
            return status;
        }
        internal CameraStatus SetTriggerSource(CameraTriggerSource source)
        {
            return (CameraStatus)NativeCamera.SetTriggerSource(Handle, (int)source);
        }
        internal CameraStatus ExecuteSoftwareTrigger()
        {
            return (CameraStatus)NativeCamera.ExecuteSoftwareTrigger(Handle);
        }

        // --- digital I/O ----------------------------------------------------------------------

        internal int LineCount { get { int v; GetLineCount(out v); return v; } }
        internal CameraStatus GetLineCount(out int value) { return Count(NativeCamera.GetLineCount, out value); }
        /// <summary>The level of line `line`; OutOfRange for a line the camera lacks.</summary>
        internal CameraStatus GetLineState(int line, out bool high)
        {
            high = false;
            if (line < 0)
                return CameraStatus.OutOfRange;
            int level;
            var status = (CameraStatus)NativeCamera.GetLineState(Handle, (uint)line, out level);
            high = status == CameraStatus.Ok && level != 0;
            return status;
        }
        internal CameraStatus SetOutputLine(int line, bool high)
        {
            if (line < 0)
                return CameraStatus.OutOfRange;
            return (CameraStatus)NativeCamera.SetOutputLine(Handle, (uint)line, high ? 1 : 0);
        }

        // --- status ---------------------------------------------------------------------------

        /// <summary>The camera's temperature in degrees Celsius.</summary>
        internal double Temperature { get { double v; GetTemperature(out v); return v; } }
        internal CameraStatus GetTemperature(out double value) { return Number(NativeCamera.GetTemperature, out value); }

        // --- the camera list ------------------------------------------------------------------

        /// <summary>Searches for cameras (waiting at most timeoutMs); the list then holds them.</summary>
        internal static void DiscoverCameras(uint timeoutMs)
        {
            NativeCamera.Discover(timeoutMs);
        }

        /// <summary>Managed camera objects bound to the camera library's listed cameras, in its order.</summary>
        internal static ManagedCameraBase[] ListCameras()
        {
            uint count = NativeCamera.Count();
            var cameras = new ManagedCameraBase[count];
            int found = 0;
            for (uint i = 0; i < count; ++i) {
                IntPtr handle;
                int kind;
                IntPtr view;
                if (NativeCamera.At(i, out handle) != (int)CameraStatus.Ok ||
                    NativeCamera.GetView(handle, out kind, out view) != (int)CameraStatus.Ok)
                    continue;
                ManagedCameraBase camera = Create(kind);
                if (camera == null)
                    continue;
                camera.SetCamera(view);
                cameras[found++] = camera;
            }
            Array.Resize(ref cameras, found);
            return cameras;
        }

        static ManagedCameraBase Create(int kind)
        {
            switch (kind) {
            case 0: return new ManagedCamera();
            case 1: return new ManagedGigECamera();
            default: return null;
            }
        }

        // --- the shapes of the entry points ---------------------------------------------------

        delegate int TextFunction(IntPtr camera, byte[] buffer, int capacity, out int length);
        delegate int NumberFunction(IntPtr camera, out double value);
        delegate int CountFunction(IntPtr camera, out uint value);
        delegate int TruthFunction(IntPtr camera, out int value);
        delegate int SetCountFunction(IntPtr camera, uint value);

        // A text that did not fit is read again with room for its full length (it may change in
        // between: a few tries).
        CameraStatus ReadText(TextFunction function, out string text)
        {
            IntPtr handle = Handle;
            var buffer = new byte[128];
            int length;
            var status = (CameraStatus)function(handle, buffer, buffer.Length, out length);
            for (int tries = 0; status == CameraStatus.BufferTooSmall && length >= buffer.Length && tries < 3; ++tries) {
                buffer = new byte[length + 1];
                status = (CameraStatus)function(handle, buffer, buffer.Length, out length);
            }
            int copied = Math.Min(Math.Max(length, 0), buffer.Length - 1);
            text = copied > 0 && (status == CameraStatus.Ok || status == CameraStatus.BufferTooSmall)
                ? Encoding.UTF8.GetString(buffer, 0, copied) : string.Empty;
            return status;
        }

        CameraStatus Number(NumberFunction function, out double value)
        {
            var status = (CameraStatus)function(Handle, out value);
            if (status != CameraStatus.Ok)
                value = 0;
            return status;
        }

        CameraStatus Count(CountFunction function, out int value)
        {
            uint count;
            var status = (CameraStatus)function(Handle, out count);
            value = status == CameraStatus.Ok ? (int)Math.Min(count, (uint)int.MaxValue) : 0;
            return status;
        }

        CameraStatus Truth(TruthFunction function, out bool value)
        {
            int truth;
            var status = (CameraStatus)function(Handle, out truth);
            value = status == CameraStatus.Ok && truth != 0;
            return status;
        }

        CameraStatus SetCount(SetCountFunction function, int value)
        {
            if (value < 0)
                return CameraStatus.OutOfRange;
            return (CameraStatus)function(Handle, (uint)value);
        }
    }

    /// <summary>A managed camera bound to a native camera's Camera view.</summary>
    public class ManagedCamera : ManagedCameraBase
    {
        public ManagedCamera()
        {
        }

        internal override int Kind { get { return 0; } }
        internal override string KindName { get { return "Camera"; } }
    }

    /// <summary>A managed camera bound to a native camera's GigECamera view.</summary>
    public class ManagedGigECamera : ManagedCameraBase
    {
        public ManagedGigECamera()
        {
        }

        internal override int Kind { get { return 1; } }
        internal override string KindName { get { return "GigE camera"; } }
    }
}
