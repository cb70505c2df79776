// P/Invoke declarations of the camera library's C entry points. `kind` is 0 for a Camera view,
// 1 for a GigECamera view; status results are CameraStatus values.
using System;
using System.Runtime.InteropServices;

namespace Corvane2Managed
{
    /// <summary>Status codes of the camera library (same numeric values).</summary>
    internal enum CameraStatus
    {
        Ok = 0,
        NotOpen = 1,
        Busy = 2,
        OutOfRange = 3,
        Timeout = 4,
        NotSupported = 5,
        BufferTooSmall = 6,
        ControlLost = 7,
    }

    internal static partial class NativeCamera
    {
        // Mono maps this to libCorvane2Camera_v140.so: already loaded by the application, or
        // found beside this assembly or on the library path.
        const string Library = "Corvane2Camera_v140";

        [DllImport(Library, EntryPoint = "Corvane2Camera_Count")]
        internal static extern uint Count();

        [DllImport(Library, EntryPoint = "Corvane2Camera_Discover")]
        internal static extern uint Discover(uint timeoutMs);

        [DllImport(Library, EntryPoint = "Corvane2Camera_At")]
        internal static extern int At(uint index, out int kind, out IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetModelName")]
        internal static extern int GetModelName(int kind, IntPtr view, [Out] byte[] buffer, int capacity);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetSerialNumber")]
        internal static extern int GetSerialNumber(int kind, IntPtr view, [Out] byte[] buffer, int capacity);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetVendorName")]
        internal static extern int GetVendorName(int kind, IntPtr view, [Out] byte[] buffer, int capacity);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetProtocol")]
        internal static extern int GetProtocol(int kind, IntPtr view, [Out] byte[] buffer, int capacity);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAddress")]
        internal static extern int GetAddress(int kind, IntPtr view, [Out] byte[] buffer, int capacity);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainUnit")]
        internal static extern int GetGainUnit(int kind, IntPtr view, [Out] byte[] buffer, int capacity);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGuid")]
        internal static extern int GetGuid(int kind, IntPtr view, [Out] uint[] words);

        [DllImport(Library, EntryPoint = "Corvane2Camera_Open")]
        internal static extern int Open(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_Close")]
        internal static extern int Close(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_IsOpen")]
        internal static extern int IsOpen(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTime")]
        internal static extern double GetExposureTime(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTimeMin")]
        internal static extern double GetExposureTimeMin(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTimeMax")]
        internal static extern double GetExposureTimeMax(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetExposureTime")]
        internal static extern int SetExposureTime(int kind, IntPtr view, double microseconds);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGain")]
        internal static extern double GetGain(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainMin")]
        internal static extern double GetGainMin(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainMax")]
        internal static extern double GetGainMax(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetGain")]
        internal static extern int SetGain(int kind, IntPtr view, double decibels);

        [DllImport(Library, EntryPoint = "Corvane2Camera_StartAcquisition")]
        internal static extern int StartAcquisition(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_StopAcquisition")]
        internal static extern int StopAcquisition(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_IsAcquiring")]
        internal static extern int IsAcquiring(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetWidth")]
        internal static extern uint GetWidth(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetHeight")]
        internal static extern uint GetHeight(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GrabFrame")]
        internal static extern int GrabFrame(int kind, IntPtr view, [Out] byte[] buffer,
                                             int bufferSize, uint timeoutMs);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFrameCount")]
        internal static extern ulong GetFrameCount(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GrabRawFrame")]
        internal static extern int GrabRawFrame(int kind, IntPtr view, IntPtr buffer,
                                                int bufferSize, uint timeoutMs);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetPayloadSize")]
        internal static extern int GetPayloadSize(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetPixelFormat")]
        internal static extern int GetPixelFormat(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetPixelFormat")]
        internal static extern int SetPixelFormat(int kind, IntPtr view, int format);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFrameRate")]
        internal static extern double GetFrameRate(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetFrameRate")]
        internal static extern int SetFrameRate(int kind, IntPtr view, double framesPerSecond);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAutoExposure")]
        internal static extern int GetAutoExposure(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetAutoExposure")]
        internal static extern int SetAutoExposure(int kind, IntPtr view, int enabled);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAutoGain")]
        internal static extern int GetAutoGain(int kind, IntPtr view, out int enabled);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetAutoGain")]
        internal static extern int SetAutoGain(int kind, IntPtr view, int enabled);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFrameStatistics")]
        internal static extern int GetFrameStatistics(int kind, IntPtr view, [Out] ulong[] counts);

        [DllImport(Library, EntryPoint = "Corvane2Camera_IsControlLost")]
        internal static extern int IsControlLost(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetLastStatus")]
        internal static extern int GetLastStatus(int kind, IntPtr view);
    }
}
