// Whether a camera can be opened now (Corvane2Camera_GetAvailability).
using System;
using System.Runtime.InteropServices;

namespace Corvane2Managed
{
    /// <summary>Whether a camera can be opened now (same numeric values as the camera library).</summary>
    internal enum CameraAvailability
    {
        Available = 0,
        InUseElsewhere = 1,
        Unreachable = 2,
    }

    internal static partial class NativeCamera
    {
        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAvailability")]
        internal static extern int GetAvailability(IntPtr camera, out int availability);
    }

    public abstract partial class ManagedCameraBase
    {
        internal CameraAvailability Availability { get { CameraAvailability v; GetAvailability(out v); return v; } }
        internal CameraStatus GetAvailability(out CameraAvailability value)
        {
            int availability;
            var status = (CameraStatus)NativeCamera.GetAvailability(Handle, out availability);
            value = status == CameraStatus.Ok ? (CameraAvailability)availability : CameraAvailability.Available;
            return status;
        }
    }
}
