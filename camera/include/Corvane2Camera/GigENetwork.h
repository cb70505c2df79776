// GigE Vision network set-up: where discovery found a camera, Force IP for a camera that cannot be
// reached, and the camera's current and persistent IP configuration.
//
// Discovery (DiscoverCameras) asks on every network interface. A camera whose current address
// lies outside every subnet of this machine answers, but cannot be reached by unicast: it is
// listed with GetCameraAvailability Unreachable, its address, the subnet mask it reported and a
// reason for people (UnreachableReason). ForceIp gives it an address in one of this machine's
// subnets until it restarts: the GigE Vision FORCEIP command, a broadcast on the interface where
// the camera was found, addressed to the camera's MAC address. The persistent settings (address,
// DHCP, link-local) are written to an open camera and take effect when it restarts.
//
//     for (std::size_t i = 0; i < Corvane2Camera::CameraCount(); ++i) {
//         Corvane2::CameraBase* camera = Corvane2Camera::CameraAt(i);
//         if (Corvane2Camera::GetCameraAvailability(camera) == Corvane2Camera::CameraAvailability::Unreachable)
//             Corvane2Camera::ForceIp(camera, "192.168.1.50", "255.255.255.0", "0.0.0.0");
//     }
//
// Every function may be called from any thread. Addresses are dotted-decimal IPv4 texts.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/Cameras.h>
#include <Corvane2Camera/Export.h>

#include <cstdint>

namespace Corvane2Camera {

/// How a GigE Vision camera takes its address when it starts.
enum class IpConfigurationMode : std::int32_t {
    None = 0,         ///< no method enabled (the camera falls back to link-local)
    PersistentIp = 1, ///< the persistent address below
    Dhcp = 2,         ///< from a DHCP server, link-local when none answers
    Lla = 3,          ///< link-local only (169.254.x.x)
    ForceIp = 4,      ///< an address given by Force IP (current configuration only; never set)
};

/// An IPv4 configuration: dotted-decimal texts, each zero-terminated.
struct IpSettings {
    char address[16] = {};
    char mask[16] = {};
    char gateway[16] = {};
};

/// The subnet mask the camera reported to discovery ("255.255.255.0"); empty for a camera that
/// discovery has not found (added by AddGigECamera, simulated, USB3 Vision).
CORVANE2CAMERA_API const char* CameraSubnetMask(const Corvane2::CameraBase* camera);
/// The camera's MAC address as discovery reported it ("02:00:00:00:00:07"), or empty.
CORVANE2CAMERA_API const char* CameraMacAddress(const Corvane2::CameraBase* camera);
/// Empty when the camera is reachable; otherwise why not, for people, e.g.
/// "outside every local subnet (192.168.7.20/24 on eth1)".
CORVANE2CAMERA_API const char* UnreachableReason(const Corvane2::CameraBase* camera);

/// Sends Force IP to a GigE Vision camera found by discovery and waits for its acknowledgement:
/// the camera takes `ip`/`mask`/`gateway` (gateway null or empty: none) until it restarts, and is
/// listed at the new address. OutOfRange for a text that is not a unicast address, a mask that is
/// not contiguous, or an address that is its subnet's network or broadcast address; NotSupported for
/// a camera that discovery has not found; Busy while the camera is open; Timeout when no
/// acknowledgement comes.
CORVANE2CAMERA_API Corvane2::CameraStatus ForceIp(Corvane2::CameraBase* camera, const char* ip, const char* mask,
                                                  const char* gateway);

/// The open camera's current address, mask and gateway, as the camera reports them.
CORVANE2CAMERA_API Corvane2::CameraStatus GetCurrentIp(const Corvane2::CameraBase* camera, IpSettings* settings);
/// The persistent address the open camera takes at start in PersistentIp mode.
CORVANE2CAMERA_API Corvane2::CameraStatus GetPersistentIp(const Corvane2::CameraBase* camera, IpSettings* settings);
/// Writes the persistent address (does not change the mode). OutOfRange for a bad text.
CORVANE2CAMERA_API Corvane2::CameraStatus SetPersistentIp(Corvane2::CameraBase* camera, const char* ip,
                                                          const char* mask, const char* gateway);
/// How the open camera got its current address.
CORVANE2CAMERA_API Corvane2::CameraStatus GetIpConfigurationMode(const Corvane2::CameraBase* camera,
                                                                 IpConfigurationMode* mode);
/// How the open camera takes its address at the next start: PersistentIp, Dhcp or Lla (OutOfRange
/// for None or ForceIp).
CORVANE2CAMERA_API Corvane2::CameraStatus SetIpConfigurationMode(Corvane2::CameraBase* camera,
                                                                 IpConfigurationMode mode);

} // namespace Corvane2Camera
