// GigE network set-up of a camera: the camera library's handle-based entry points
// (CInterface.h, GigENetwork.h) and the ManagedCameraBase members over them.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Corvane2Managed
{
    internal static partial class NativeCamera
    {
        [DllImport(Library, EntryPoint = "Corvane2Camera_ForceIp")]
        internal static extern int ForceIp(IntPtr camera, byte[] ip, byte[] mask, byte[] gateway);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetSubnetMask")]
        internal static extern int GetSubnetMask(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetUnreachableReason")]
        internal static extern int GetUnreachableReason(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetMacAddress")]
        internal static extern int GetMacAddress(IntPtr camera, [Out] byte[] buffer, int capacity, out int length);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetCurrentIp")]
        internal static extern int GetCurrentIp(IntPtr camera, [Out] byte[] address, [Out] byte[] mask,
                                                [Out] byte[] gateway, int capacity);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetPersistentIp")]
        internal static extern int GetPersistentIp(IntPtr camera, [Out] byte[] address, [Out] byte[] mask,
                                                   [Out] byte[] gateway, int capacity);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetPersistentIp")]
        internal static extern int SetPersistentIp(IntPtr camera, byte[] ip, byte[] mask, byte[] gateway);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetIpConfigurationMode")]
        internal static extern int GetIpConfigurationMode(IntPtr camera, out int mode);

        [DllImport(Library, EntryPoint = "Corvane2Camera_SetIpConfigurationMode")]
        internal static extern int SetIpConfigurationMode(IntPtr camera, int mode);

        [DllImport(Library, EntryPoint = "Corvane2Camera_GetPacketSize")]
        internal static extern int GetPacketSize(IntPtr camera, out uint size);
    }

    /// <summary>How a GigE camera gets its address (same numeric values as the camera library).</summary>
    internal enum CameraIpConfigurationMode
    {
        None = 0,
        PersistentIp = 1,
        Dhcp = 2,
        Lla = 3,
        ForceIp = 4,
    }

    public abstract partial class ManagedCameraBase
    {
        /// <summary>The subnet mask the camera reported to discovery; empty when not found by it.</summary>
        internal string SubnetMask { get { return TextOf(NativeCamera.GetSubnetMask); } }

        /// <summary>Empty when reachable; else why not, e.g. "outside every local subnet (192.168.7.20/24 on eth1)".</summary>
        internal string UnreachableReason { get { return TextOf(NativeCamera.GetUnreachableReason); } }

        /// <summary>Gives the camera an address until it restarts (GigE Vision Force IP); gateway may be empty.</summary>
        internal CameraStatus ForceIp(string ip, string mask, string gateway)
        {
            return (CameraStatus)NativeCamera.ForceIp(Handle, Zero(ip), Zero(mask), Zero(gateway ?? ""));
        }

        /// <summary>The camera's MAC address as discovery reported it; empty when not found by it.</summary>
        internal string MacAddress { get { return TextOf(NativeCamera.GetMacAddress); } }

        /// <summary>The open camera's current address, mask and gateway.</summary>
        internal CameraStatus GetCurrentIp(out string address, out string mask, out string gateway)
        {
            return ReadIp(NativeCamera.GetCurrentIp, out address, out mask, out gateway);
        }

        /// <summary>The address, mask and gateway the open camera takes in PersistentIp mode.</summary>
        internal CameraStatus GetPersistentIp(out string address, out string mask, out string gateway)
        {
            return ReadIp(NativeCamera.GetPersistentIp, out address, out mask, out gateway);
        }

        internal CameraStatus SetPersistentIp(string ip, string mask, string gateway)
        {
            return (CameraStatus)NativeCamera.SetPersistentIp(Handle, Zero(ip), Zero(mask), Zero(gateway ?? ""));
        }

        internal CameraStatus GetIpConfigurationMode(out CameraIpConfigurationMode mode)
        {
            int value;
            var status = (CameraStatus)NativeCamera.GetIpConfigurationMode(Handle, out value);
            mode = status == CameraStatus.Ok ? (CameraIpConfigurationMode)value : CameraIpConfigurationMode.None;
            return status;
        }

        internal CameraStatus SetIpConfigurationMode(CameraIpConfigurationMode mode)
        {
            return (CameraStatus)NativeCamera.SetIpConfigurationMode(Handle, (int)mode);
        }

        /// <summary>The stream packet size chosen at Open, in bytes (0 before).</summary>
        internal CameraStatus GetPacketSize(out uint size)
        {
            return (CameraStatus)NativeCamera.GetPacketSize(Handle, out size);
        }

        delegate int IpFunction(IntPtr camera, byte[] address, byte[] mask, byte[] gateway, int capacity);

        CameraStatus ReadIp(IpFunction function, out string address, out string mask, out string gateway)
        {
            const int capacity = 16; // room for any dotted IPv4 address and its zero
            var a = new byte[capacity];
            var m = new byte[capacity];
            var g = new byte[capacity];
            var status = (CameraStatus)function(Handle, a, m, g, capacity);
            address = status == CameraStatus.Ok ? Text(a) : "";
            mask = status == CameraStatus.Ok ? Text(m) : "";
            gateway = status == CameraStatus.Ok ? Text(g) : "";
            return status;
        }

        static string Text(byte[] zeroTerminated)
        {
            int length = Array.IndexOf(zeroTerminated, (byte)0);
            return Encoding.ASCII.GetString(zeroTerminated, 0, length < 0 ? zeroTerminated.Length : length);
        }

        static byte[] Zero(string text)
        {
            if (text == null)
                return null;
            var bytes = Encoding.UTF8.GetBytes(text);
            Array.Resize(ref bytes, bytes.Length + 1);
            return bytes;
        }

        string TextOf(TextFunction function)
        {
            string text;
            ReadText(function, out text);
            return text;
        }
    }
}
