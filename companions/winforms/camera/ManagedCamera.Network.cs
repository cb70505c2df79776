// GigE network set-up and availability of a camera: the camera library's handle-based entry points
// (CInterface.h, GigENetwork.h) and the ManagedCameraBase members over them.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Corvane2Managed
{
    /// <summary>Whether a listed camera can be used now (same numeric values as the library).</summary>
    internal enum CameraAvailability
    {
        Available = 0,
        InUseElsewhere = 1,
        Unreachable = 2,
    }

    internal static partial class NativeCamera
    {
        [DllImport(Library, EntryPoint = "Corvane2Camera_HandleOf")]
        internal static extern IntPtr HandleOf(int kind, IntPtr view);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetAvailability")]
        internal static extern int GetAvailability(IntPtr camera, out int availability);

        [DllImport(Library, EntryPoint = "Corvane2Camera_ForceIp")]
        internal static extern int ForceIp(IntPtr camera, byte[] ip, byte[] mask, byte[] gateway);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetSubnetMask")]
        internal static extern int GetSubnetMask(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetUnreachableReason")]
        internal static extern int GetUnreachableReason(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);
    }

    public abstract partial class ManagedCameraBase
    {
        delegate int HandleTextFunction(IntPtr camera, byte[] buffer, int capacity, out int length);

        IntPtr Handle { get { return NativeCamera.HandleOf(Kind, View); } }

        /// <summary>Available, or Unreachable for a GigE camera found outside every local subnet.</summary>
        internal CameraStatus GetAvailability(out CameraAvailability availability)
        {
            int value;
            var status = (CameraStatus)NativeCamera.GetAvailability(Handle, out value);
            availability = (CameraAvailability)value;
            return status;
        }

        internal CameraAvailability Availability
        {
            get {
                CameraAvailability value;
                return GetAvailability(out value) == CameraStatus.Ok ? value : CameraAvailability.Available;
            }
        }

        /// <summary>The subnet mask the camera reported to discovery; empty when not found by it.</summary>
        internal string SubnetMask { get { return ReadHandleText(NativeCamera.GetSubnetMask); } }

        /// <summary>Empty when reachable; else why not, e.g. "outside every local subnet (192.168.7.20/24 on eth1)".</summary>
        internal string UnreachableReason { get { return ReadHandleText(NativeCamera.GetUnreachableReason); } }

        /// <summary>Gives the camera an address until it restarts (GigE Vision Force IP); gateway may be empty.</summary>
        internal CameraStatus ForceIp(string ip, string mask, string gateway)
        {
            return (CameraStatus)NativeCamera.ForceIp(Handle, Zero(ip), Zero(mask), Zero(gateway ?? ""));
        }

        static byte[] Zero(string text)
        {
            if (text == null)
                return null;
            var bytes = Encoding.UTF8.GetBytes(text);
            Array.Resize(ref bytes, bytes.Length + 1);
            return bytes;
        }

        string ReadHandleText(HandleTextFunction function)
        {
            var buffer = new byte[128];
            int length;
            if (function(Handle, buffer, buffer.Length, out length) != (int)CameraStatus.Ok || length <= 0)
                return "";
            return Encoding.UTF8.GetString(buffer, 0, Math.Min(length, buffer.Length - 1));
        }
    }
}
