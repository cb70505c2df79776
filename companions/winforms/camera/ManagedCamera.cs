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
    /// </summary>
    public abstract partial class ManagedCameraBase
    {
        IntPtr m_camera;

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

        internal string ModelName { get { return ReadText(NativeCamera.GetModelName); } }
        internal string SerialNumber { get { return ReadText(NativeCamera.GetSerialNumber); } }
        internal string VendorName { get { return ReadText(NativeCamera.GetVendorName); } }
        /// <summary>"GigE Vision", "USB3 Vision" or "Simulated".</summary>
        internal string Protocol { get { return ReadText(NativeCamera.GetProtocol); } }
        /// <summary>The IPv4 address of a GigE Vision camera, else empty.</summary>
        internal string Address { get { return ReadText(NativeCamera.GetAddress); } }
        /// <summary>The unit of the gain values: "dB", or "raw" for a camera's own units.</summary>
        internal string GainUnit { get { return ReadText(NativeCamera.GetGainUnit); } }

        /// <summary>The camera's identifier, or null when the camera library refuses it.</summary>
        internal ManagedZVTGuid Guid
        {
            get {
                var words = new uint[4];
                if (NativeCamera.GetGuid(Kind, m_camera, words) != (int)CameraStatus.Ok)
                    return null;
                return ManagedZVTGuid.FromWords(words);
            }
        }

        internal CameraStatus Open() { return (CameraStatus)NativeCamera.Open(Kind, m_camera); }
        internal CameraStatus Close() { return (CameraStatus)NativeCamera.Close(Kind, m_camera); }
        internal bool IsOpen { get { return NativeCamera.IsOpen(Kind, m_camera) != 0; } }

        internal double ExposureTime { get { return NativeCamera.GetExposureTime(Kind, m_camera); } }
        internal double ExposureTimeMin { get { return NativeCamera.GetExposureTimeMin(Kind, m_camera); } }
        internal double ExposureTimeMax { get { return NativeCamera.GetExposureTimeMax(Kind, m_camera); } }
        internal CameraStatus SetExposureTime(double microseconds)
        {
            return (CameraStatus)NativeCamera.SetExposureTime(Kind, m_camera, microseconds);
        }

        internal double Gain { get { return NativeCamera.GetGain(Kind, m_camera); } }
        internal double GainMin { get { return NativeCamera.GetGainMin(Kind, m_camera); } }
        internal double GainMax { get { return NativeCamera.GetGainMax(Kind, m_camera); } }
        internal CameraStatus SetGain(double decibels)
        {
            return (CameraStatus)NativeCamera.SetGain(Kind, m_camera, decibels);
        }

        internal CameraStatus StartAcquisition()
        {
            return (CameraStatus)NativeCamera.StartAcquisition(Kind, m_camera);
        }
        internal CameraStatus StopAcquisition()
        {
            return (CameraStatus)NativeCamera.StopAcquisition(Kind, m_camera);
        }
        internal bool IsAcquiring { get { return NativeCamera.IsAcquiring(Kind, m_camera) != 0; } }

        internal int Width { get { return (int)NativeCamera.GetWidth(Kind, m_camera); } }
        internal int Height { get { return (int)NativeCamera.GetHeight(Kind, m_camera); } }
        internal ulong FrameCount { get { return NativeCamera.GetFrameCount(Kind, m_camera); } }

        /// <summary>Copies the newest Mono8 frame (Width*Height bytes) into buffer.</summary>
        internal CameraStatus GrabFrame(byte[] buffer, uint timeoutMs)
        {
            if (buffer == null)
                throw new ArgumentNullException("buffer");
            return (CameraStatus)NativeCamera.GrabFrame(Kind, m_camera, buffer, buffer.Length, timeoutMs);
        }

        /// <summary>Control of the open camera was lost (it stopped answering, or was taken over).</summary>
        internal bool ControlLost { get { return NativeCamera.IsControlLost(Kind, m_camera) != 0; } }
        internal CameraStatus LastStatus { get { return (CameraStatus)NativeCamera.GetLastStatus(Kind, m_camera); } }

        internal CameraPixelFormat PixelFormat
        {
            get { return (CameraPixelFormat)NativeCamera.GetPixelFormat(Kind, m_camera); }
        }
        internal CameraStatus SetPixelFormat(CameraPixelFormat format)
        {
            return (CameraStatus)NativeCamera.SetPixelFormat(Kind, m_camera, (int)format);
        }
        internal int PayloadSize { get { return NativeCamera.GetPayloadSize(Kind, m_camera); } }

        internal double FrameRate { get { return NativeCamera.GetFrameRate(Kind, m_camera); } }
        internal CameraStatus SetFrameRate(double framesPerSecond)
        {
            return (CameraStatus)NativeCamera.SetFrameRate(Kind, m_camera, framesPerSecond);
        }

        internal bool AutoExposure { get { return NativeCamera.GetAutoExposure(Kind, m_camera) != 0; } }
        internal CameraStatus SetAutoExposure(bool enabled)
        {
            return (CameraStatus)NativeCamera.SetAutoExposure(Kind, m_camera, enabled ? 1 : 0);
        }

        /// <summary>Whether auto gain is on; null when the camera has none.</summary>
        internal bool? AutoGain
        {
            get {
                int enabled;
                if (NativeCamera.GetAutoGain(Kind, m_camera, out enabled) != (int)CameraStatus.Ok)
                    return null;
                return enabled != 0;
            }
        }
        internal CameraStatus SetAutoGain(bool enabled)
        {
            return (CameraStatus)NativeCamera.SetAutoGain(Kind, m_camera, enabled ? 1 : 0);
        }

        /// <summary>Completed, incomplete and lost frames since the camera was opened.</summary>
        internal ulong[] FrameStatistics
        {
            get {
                var counts = new ulong[3];
                NativeCamera.GetFrameStatistics(Kind, m_camera, counts);
                return counts;
            }
        }

        /// <summary>Copies the newest frame in the camera's pixel format (PayloadSize bytes) into
        /// a buffer pinned by the caller (GCHandleType.Pinned) of bufferSize bytes.</summary>
        internal CameraStatus GrabRawFrame(IntPtr pinnedBuffer, int bufferSize, uint timeoutMs)
        {
            if (pinnedBuffer == IntPtr.Zero)
                throw new ArgumentNullException("pinnedBuffer");
            return (CameraStatus)NativeCamera.GrabRawFrame(Kind, m_camera, pinnedBuffer, bufferSize, timeoutMs);
        }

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
                int kind;
                IntPtr view;
                if (NativeCamera.At(i, out kind, out view) != (int)CameraStatus.Ok)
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

        delegate int TextFunction(int kind, IntPtr view, byte[] buffer, int capacity);

        // The text functions return the full length and copy what fits: retry once with room for it.
        string ReadText(TextFunction function)
        {
            var buffer = new byte[128];
            int length = function(Kind, m_camera, buffer, buffer.Length);
            if (length >= buffer.Length) {
                buffer = new byte[length + 1];
                length = function(Kind, m_camera, buffer, buffer.Length);
            }
            if (length <= 0)
                return string.Empty;
            return Encoding.UTF8.GetString(buffer, 0, Math.Min(length, buffer.Length - 1));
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
