// How this library reaches a GigE Vision camera: unicast from the local address the routing table
// picks, and the GigE Vision bootstrap registers it reads without taking control.
#pragma once

#include <cstdint>
#include <string>

typedef struct _ArvDevice ArvDevice;
typedef struct _GError GError;

namespace Corvane2Camera::detail {

/// The GigE Vision control protocol's UDP port.
inline constexpr std::uint16_t kGvcpPort = 3956;
/// Bootstrap register: control channel privilege (readable without control).
inline constexpr std::uint64_t kControlPrivilegeRegister = 0x0A00;

/// Connects to the GigE Vision camera at a dotted IPv4 address through the local address that the
/// routing table picks for it. Only unicast packets go out; null when nothing answers.
ArvDevice* OpenGigEDevice(const std::string& address, GError** error);

} // namespace Corvane2Camera::detail
