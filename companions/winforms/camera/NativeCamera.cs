// P/Invoke declarations of the camera library's C entry points (CInterface.h). A camera is an
// opaque handle (Corvane2Camera_HandleOf of a kind and view, or Corvane2Camera_At); every camera
// entry point takes it first and returns a CameraStatus value, writing what it reads through its
// out parameters. Texts: buffer, capacity, full length out (BufferTooSmall when cut).
// Other files add their own entry points to this partial class.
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
        internal const string Library = "Corvane2Camera_v140";

        [DllImport(Library, EntryPoint = "Corvane2Camera_Count")]
        internal static extern uint Count();

        [DllImport(Library, EntryPoint = "Corvane2Camera_ListSimulated")]
        internal static extern void ListSimulated();

        [DllImport(Library, EntryPoint = "Corvane2Camera_Discover")]
        internal static extern uint Discover(uint timeoutMs);

        [DllImport(Library, EntryPoint = "Corvane2Camera_HandleOf")]
        internal static extern IntPtr HandleOf(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetView")]
        internal static extern int GetView(IntPtr camera, out int kind, out IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_At")]
        internal static extern int At(uint index, out IntPtr camera);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GrabFrame")]
        internal static extern int GrabFrame(IntPtr camera, [Out] byte[] buffer, int bufferSize, uint timeoutMs);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetModelName")]
        internal static extern int GetModelName(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetVendorName")]
        internal static extern int GetVendorName(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetSerialNumber")]
        internal static extern int GetSerialNumber(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFirmwareVersion")]
        internal static extern int GetFirmwareVersion(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGuid")]
        internal static extern int GetGuid(IntPtr camera, [Out] uint[] words);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetUserDefinedName")]
        internal static extern int GetUserDefinedName(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetUserDefinedName")]
        internal static extern int SetUserDefinedName(IntPtr camera, [In] byte[] utf8Name);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetProtocol")]
        internal static extern int GetProtocol(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAddress")]
        internal static extern int GetAddress(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_Open")]
        internal static extern int Open(IntPtr camera);

        [DllImport(Library, EntryPoint = "Corvane2Camera_Close")]
        internal static extern int Close(IntPtr camera);

        [DllImport(Library, EntryPoint = "Corvane2Camera_IsOpen")]
        internal static extern int IsOpen(IntPtr camera, out int value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_Reset")]
        internal static extern int Reset(IntPtr camera);

        [DllImport(Library, EntryPoint = "Corvane2Camera_IsControlLost")]
        internal static extern int IsControlLost(IntPtr camera, out int value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_StartAcquisition")]
        internal static extern int StartAcquisition(IntPtr camera);

        [DllImport(Library, EntryPoint = "Corvane2Camera_StopAcquisition")]
        internal static extern int StopAcquisition(IntPtr camera);

        [DllImport(Library, EntryPoint = "Corvane2Camera_IsAcquiring")]
        internal static extern int IsAcquiring(IntPtr camera, out int value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GrabRawFrame")]
        internal static extern int GrabRawFrame(IntPtr camera, IntPtr buffer, int bufferSize, uint timeoutMs);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFrameCount")]
        internal static extern int GetFrameCount(IntPtr camera, out ulong value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFrameStatistics")]
        internal static extern int GetFrameStatistics(IntPtr camera, [Out] ulong[] counts);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetPayloadSize")]
        internal static extern int GetPayloadSize(IntPtr camera, out ulong value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetFrameRate")]
        internal static extern int GetFrameRate(IntPtr camera, out double value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetFrameRate")]
        internal static extern int SetFrameRate(IntPtr camera, double framesPerSecond);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetWidth")]
        internal static extern int GetWidth(IntPtr camera, out uint value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetWidth")]
        internal static extern int SetWidth(IntPtr camera, uint width);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetHeight")]
        internal static extern int GetHeight(IntPtr camera, out uint value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetHeight")]
        internal static extern int SetHeight(IntPtr camera, uint height);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetSensorWidth")]
        internal static extern int GetSensorWidth(IntPtr camera, out uint value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetSensorHeight")]
        internal static extern int GetSensorHeight(IntPtr camera, out uint value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetOffsetX")]
        internal static extern int GetOffsetX(IntPtr camera, out uint value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetOffsetX")]
        internal static extern int SetOffsetX(IntPtr camera, uint offsetX);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetOffsetY")]
        internal static extern int GetOffsetY(IntPtr camera, out uint value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetOffsetY")]
        internal static extern int SetOffsetY(IntPtr camera, uint offsetY);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetPixelFormat")]
        internal static extern int GetPixelFormat(IntPtr camera, out int value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetPixelFormat")]
        internal static extern int SetPixelFormat(IntPtr camera, int format);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTime")]
        internal static extern int GetExposureTime(IntPtr camera, out double value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetExposureTime")]
        internal static extern int SetExposureTime(IntPtr camera, double microseconds);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTimeMin")]
        internal static extern int GetExposureTimeMin(IntPtr camera, out double value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetExposureTimeMax")]
        internal static extern int GetExposureTimeMax(IntPtr camera, out double value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAutoExposure")]
        internal static extern int GetAutoExposure(IntPtr camera, out int value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetAutoExposure")]
        internal static extern int SetAutoExposure(IntPtr camera, int enabled);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGain")]
        internal static extern int GetGain(IntPtr camera, out double value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetGain")]
        internal static extern int SetGain(IntPtr camera, double gain);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainMin")]
        internal static extern int GetGainMin(IntPtr camera, out double value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainMax")]
        internal static extern int GetGainMax(IntPtr camera, out double value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetGainUnit")]
        internal static extern int GetGainUnit(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAutoGain")]
        internal static extern int GetAutoGain(IntPtr camera, out int value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetAutoGain")]
        internal static extern int SetAutoGain(IntPtr camera, int enabled);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetTriggerMode")]
        internal static extern int GetTriggerMode(IntPtr camera, out int value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetTriggerMode")]
        internal static extern int SetTriggerMode(IntPtr camera, int enabled);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetTriggerSource")]
        internal static extern int GetTriggerSource(IntPtr camera, out int value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetTriggerSource")]
        internal static extern int SetTriggerSource(IntPtr camera, int source);

        [DllImport(Library, EntryPoint = "Corvane2Camera_ExecuteSoftwareTrigger")]
        internal static extern int ExecuteSoftwareTrigger(IntPtr camera);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetLineCount")]
        internal static extern int GetLineCount(IntPtr camera, out uint value);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetLineState")]
        internal static extern int GetLineState(IntPtr camera, uint line, out int high);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetOutputLine")]
        internal static extern int SetOutputLine(IntPtr camera, uint line, int high);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetTemperature")]
        internal static extern int GetTemperature(IntPtr camera, out double value);
    }
}
