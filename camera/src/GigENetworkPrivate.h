// How this library reaches a GigE Vision camera: unicast from the local address the routing table
// picks, the GigE Vision bootstrap registers it reads without taking control, discovery of its own
// (which tells where a camera was found and whether it can be reached) and Force IP.
#pragma once

#include <Corvane2/CameraBase.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _ArvDevice ArvDevice;
typedef struct _GError GError;

namespace Corvane2Camera::detail {

class GenICamDevice;

/// The GigE Vision control protocol's UDP port.
inline constexpr std::uint16_t kGvcpPort = 3956;
/// Bootstrap register: control channel privilege (readable without control).
inline constexpr std::uint64_t kControlPrivilegeRegister = 0x0A00;

/// Connects to the GigE Vision camera at a dotted IPv4 address through the local address that the
/// routing table picks for it. Only unicast packets go out; null when nothing answers.
ArvDevice* OpenGigEDevice(const std::string& address, GError** error);

// --- control protocol packets (GVCP): every field big-endian ------------------------------------

inline constexpr std::uint8_t kGvcpKey = 0x42;
inline constexpr std::uint8_t kFlagAcknowledge = 0x01;
inline constexpr std::uint8_t kFlagAllowBroadcastAck = 0x10; // discovery: the answer may be broadcast
inline constexpr std::uint16_t kDiscoveryCommand = 0x0002;
inline constexpr std::uint16_t kDiscoveryAck = 0x0003;
inline constexpr std::uint16_t kForceIpCommand = 0x0004;
inline constexpr std::uint16_t kForceIpAck = 0x0005;
inline constexpr std::size_t kGvcpHeaderSize = 8;
inline constexpr std::size_t kDiscoveryAckPayloadSize = 0xF8;
inline constexpr std::size_t kForceIpPayloadSize = 56;

/// A request id for a GVCP command, unique among this process's recent ones (never 0).
inline std::uint16_t NextRequestId()
{
    static std::atomic<std::uint16_t> counter{0};
    std::uint16_t id = 0;
    while (id == 0)
        id = ++counter;
    return id;
}

inline std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline std::uint32_t Read32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline void Write16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
inline void Write32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

using MacAddress = std::array<std::uint8_t, 6>;

/// A camera as one discovery answer describes it, and where the answer came in.
struct GigEAnswer {
    std::string vendor;
    std::string model;
    std::string serial; // the MAC address's text when the camera reports none
    std::string userName;
    MacAddress mac{};
    std::uint32_t address = 0; // host order
    std::uint32_t mask = 0;
    std::uint32_t gateway = 0;
    unsigned interfaceIndex = 0; // the interface the answer came in on
    std::string interfaceName;
    std::uint32_t interfaceAddress = 0; // host order: this machine's address there
};

/// Reads a discovery acknowledgement (header included) of `size` bytes. False for anything else:
/// a packet shorter than its header, another command, a non-zero status, a length field larger
/// than what arrived or smaller than the discovery data.
bool ParseDiscoveryAck(const std::uint8_t* packet, std::size_t size, GigEAnswer* answer);

/// The FORCEIP command (header and 56-byte payload) for `mac`, acknowledgement requested.
std::vector<std::uint8_t> ForceIpPacket(const MacAddress& mac, std::uint32_t ip, std::uint32_t mask,
                                        std::uint32_t gateway, std::uint16_t requestId);

/// Broadcasts a discovery command on every IPv4 interface that is up and collects the answers for
/// `wait`, one per camera (by MAC address and address).
std::vector<GigEAnswer> DiscoverGigE(std::chrono::milliseconds wait);

/// True when `address` (host order) lies in the subnet of one of this machine's IPv4 addresses.
bool InLocalSubnet(std::uint32_t address);

/// "192.168.7.20"; "a.b.c.d/len" when a prefix length is asked for.
std::string AddressText(std::uint32_t address);
int PrefixLength(std::uint32_t mask); // -1 when not contiguous
std::string MacText(const MacAddress& mac);

/// Reads a dotted-decimal unicast address ("" is refused); false for anything else.
bool ParseAddress(const char* text, std::uint32_t* address);

/// Broadcasts FORCEIP on the interface where the camera was found and waits for the camera's
/// acknowledgement (unicast or broadcast), asking up to three times.
Corvane2::CameraStatus SendForceIp(const GigEAnswer& where, std::uint32_t ip, std::uint32_t mask,
                                   std::uint32_t gateway);

/// The network record of a camera found by our discovery; false for others.
bool NetworkRecordOf(const Corvane2::CameraBase* camera, GigEAnswer* record, bool* reachable);
/// Keeps what discovery said about a listed camera.
void KeepNetworkRecord(const Corvane2::CameraBase* camera, const GigEAnswer& record, bool reachable);

/// True for a camera that discovery found outside every local subnet (and no Force IP moved since).
bool IsUnreachable(const Corvane2::CameraBase* camera);


} // namespace Corvane2Camera::detail
