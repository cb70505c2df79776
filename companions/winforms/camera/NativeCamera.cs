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

    internal static class NativeCamera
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

        // ---- Stand-ins for the control dialog (branch ui-control): entry points of the camera
        // library's block of the same name, replaced by its reshaped C interface. ----

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTimeStatus")]
        internal static extern int GetExposureTimeStatus(int kind, IntPtr view, out double value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTimeMinStatus")]
        internal static extern int GetExposureTimeMinStatus(int kind, IntPtr view, out double value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTimeMaxStatus")]
        internal static extern int GetExposureTimeMaxStatus(int kind, IntPtr view, out double value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainStatus")]
        internal static extern int GetGainStatus(int kind, IntPtr view, out double value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainMinStatus")]
        internal static extern int GetGainMinStatus(int kind, IntPtr view, out double value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainMaxStatus")]
        internal static extern int GetGainMaxStatus(int kind, IntPtr view, out double value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAutoExposureStatus")]
        internal static extern int GetAutoExposureStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFrameRateStatus")]
        internal static extern int GetFrameRateStatus(int kind, IntPtr view, out double value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetWidthStatus")]
        internal static extern int GetWidthStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetHeightStatus")]
        internal static extern int GetHeightStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetSensorWidthStatus")]
        internal static extern int GetSensorWidthStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetSensorHeightStatus")]
        internal static extern int GetSensorHeightStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetOffsetXStatus")]
        internal static extern int GetOffsetXStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetOffsetYStatus")]
        internal static extern int GetOffsetYStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetPixelFormatStatus")]
        internal static extern int GetPixelFormatStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetTriggerModeStatus")]
        internal static extern int GetTriggerModeStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetTriggerSourceStatus")]
        internal static extern int GetTriggerSourceStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetLineCountStatus")]
        internal static extern int GetLineCountStatus(int kind, IntPtr view, out int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetTemperatureStatus")]
        internal static extern int GetTemperatureStatus(int kind, IntPtr view, out double value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetLineStateStatus")]
        internal static extern int GetLineStateStatus(int kind, IntPtr view, int line, out int high);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFirmwareVersion")]
        internal static extern int GetFirmwareVersion(int kind, IntPtr view, [Out] byte[] buffer, int capacity);
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetUserDefinedName")]
        internal static extern int GetUserDefinedName(int kind, IntPtr view, [Out] byte[] buffer, int capacity);
        [DllImport(Library, EntryPoint = "Corvane2Camera_SetUserDefinedName")]
        internal static extern int SetUserDefinedName(int kind, IntPtr view, byte[] name);
        [DllImport(Library, EntryPoint = "Corvane2Camera_SetWidth")]
        internal static extern int SetWidth(int kind, IntPtr view, int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_SetHeight")]
        internal static extern int SetHeight(int kind, IntPtr view, int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_SetOffsetX")]
        internal static extern int SetOffsetX(int kind, IntPtr view, int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_SetOffsetY")]
        internal static extern int SetOffsetY(int kind, IntPtr view, int value);
        [DllImport(Library, EntryPoint = "Corvane2Camera_SetTriggerMode")]
        internal static extern int SetTriggerMode(int kind, IntPtr view, int enabled);
        [DllImport(Library, EntryPoint = "Corvane2Camera_SetTriggerSource")]
        internal static extern int SetTriggerSource(int kind, IntPtr view, int source);
        [DllImport(Library, EntryPoint = "Corvane2Camera_ExecuteSoftwareTrigger")]
        internal static extern int ExecuteSoftwareTrigger(int kind, IntPtr view);
        [DllImport(Library, EntryPoint = "Corvane2Camera_SetOutputLine")]
        internal static extern int SetOutputLine(int kind, IntPtr view, int line, int high);
        // ---- end of the control dialog's stand-ins ----
    }
}
