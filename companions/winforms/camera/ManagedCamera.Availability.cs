// Camera availability: whether this process can take a camera now (Cameras.h
// GetCameraAvailability, C entry point Corvane2Camera_GetAvailability).
using System;
using System.Runtime.InteropServices;

namespace Corvane2Managed
{
    /// <summary>Availability of a camera (same numeric values as the camera library's).</summary>
    internal enum CameraAvailability
    {
        /// <summary>Free, or open in this process; every simulated camera.</summary>
        Available = 0,
        /// <summary>Another application holds control of the camera: Open answers Busy.</summary>
        InUseElsewhere = 1,
        /// <summary>Found by discovery outside every local subnet.</summary>
        Unreachable = 2,
    }

    internal static partial class NativeCamera
    {
        [DllImport(Library, EntryPoint = "Corvane2Camera_HandleOf")]
        internal static extern IntPtr HandleForAvailability(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAvailability")]
        internal static extern int GetAvailability(IntPtr handle, out int availability);
    }

    public abstract partial class ManagedCameraBase
    {
        /// <summary>Whether this process can take the camera now; Available when unbound. May take
        /// up to about 0.6 s for a GigE Vision camera that does not answer.</summary>
        internal CameraAvailability Availability
        {
            get
            {
                if (!IsBound)
                    return CameraAvailability.Available;
                IntPtr handle = NativeCamera.HandleForAvailability(Kind, View);
                int availability;
                if (NativeCamera.GetAvailability(handle, out availability) != (int)CameraStatus.Ok)
                    return CameraAvailability.Available;
                return (CameraAvailability)availability;
            }
        }
    }
}
