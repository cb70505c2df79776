// GigE Vision transport: the unicast connection to one camera by address, discovery of our own
// (which knows the interface an answer came in on and the subnet the camera reported), Force IP,
// and the IP configuration of an open camera.
#include "GigENetworkPrivate.h"

#include "CameraOperations.h"
#include "GenICamSupport.h"

#include <Corvane2Camera/GigENetwork.h>

#include <arv.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;

// The local address through which this machine reaches `address`: connecting a UDP socket
// only asks the routing table and sends nothing.
static GInetAddress* LocalAddressFor(const std::string& address)
{
    // Gives null for anything inet_pton refuses, a host name included, and when the machine has no
    // route to the address. The object returned belongs to the caller.
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(kGvcpPort);
    if (inet_pton(AF_INET, address.c_str(), &remote.sin_addr) != 1)
        return nullptr;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // connect on a UDP socket fixes the route and with it the source address; getsockname then
    // reads that address back. Until connect has succeeded the local address is still unset, so
    // the order matters.
    const bool found = ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(fd);
    if (!found)
        return nullptr;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr)
        return nullptr;
    return g_inet_address_new_from_string(text);
}

// Hands Aravis both ends of the connection, so that the device is opened through the interface
// that routes to the camera. If either address cannot be made, the result is null and `error`
// stays unset: a caller has to test the device as well as the error. A device returned belongs to
// the caller.
ArvDevice* OpenGigEDevice(const std::string& address, GError** error)
{
    GInetAddress* local = LocalAddressFor(address);
    GInetAddress* remote = g_inet_address_new_from_string(address.c_str());
    ArvDevice* device = nullptr;
    if (local != nullptr && remote != nullptr)
        device = arv_gv_device_new(local, remote, error);
    // The references made above are dropped whether or not the device opened. g_object_unref does
    // not accept null, hence the tests.
    if (local != nullptr)
        g_object_unref(local);
    if (remote != nullptr)
        g_object_unref(remote);
    return device;
}

// --- packets ------------------------------------------------------------------------------------

namespace {

// Offsets in the discovery acknowledgement's data (the bootstrap registers' first 0xF8 bytes).
constexpr std::size_t kMacHigh = 0x08; // two reserved bytes, then MAC bytes 0-1
constexpr std::size_t kMacLow = 0x0C;  // MAC bytes 2-5
constexpr std::size_t kCurrentIp = 0x24;
constexpr std::size_t kCurrentMask = 0x34;
constexpr std::size_t kCurrentGateway = 0x44;
constexpr std::size_t kManufacturer = 0x48; // 32 bytes
constexpr std::size_t kModel = 0x68;        // 32 bytes
constexpr std::size_t kSerial = 0xD8;       // 16 bytes
constexpr std::size_t kUserName = 0xE8;     // 16 bytes

// Offsets in the FORCEIP command's payload.
constexpr std::size_t kForceMacHigh = 2;
constexpr std::size_t kForceMacLow = 4;
constexpr std::size_t kForceIp = 20;
constexpr std::size_t kForceMask = 36;
constexpr std::size_t kForceGateway = 52;

constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFFu;


// A text field of fixed size: up to its first zero, never beyond the field.
std::string Field(const std::uint8_t* p, std::size_t size)
{
    // A text that fills its field has no terminating zero, so the length has to be bounded by the
    // field size.
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, ::strnlen(text, size));
}

// One IPv4 address of one interface, with address and mask in host order. An interface with
// several addresses gives several entries with the same index; a mask of 0 means that none was
// reported.
struct LocalAddress {
    unsigned index = 0;
    std::string name;
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
};

// This machine's IPv4 addresses on interfaces that are up (point-to-point links left out, as
// they have no broadcast).
std::vector<LocalAddress> LocalAddresses()
{
    std::vector<LocalAddress> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    // getifaddrs lists an entry per address and family, and ifa_addr is null for an interface
    // without an address, so that is tested before the family is read.
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0 ||
            (a->ifa_flags & IFF_POINTOPOINT) != 0 || a->ifa_name == nullptr)
            continue;
        LocalAddress local;
        local.name = a->ifa_name;
        // if_nametoindex gives 0 when the interface has disappeared since the list was made; such
        // an entry is left out below, so an index in the result is never 0.
        local.index = ::if_nametoindex(a->ifa_name);
        local.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (a->ifa_netmask != nullptr)
            local.mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
        if (local.index != 0)
            result.push_back(local);
    }
    ::freeifaddrs(list);
    return result;
}

// A UDP socket on an ephemeral port of every local address, allowed to broadcast, telling on which
// interface each datagram came in: it receives an answer whether it comes unicast or broadcast.
int BroadcastSocket()
{
    // The caller closes the descriptor; on failure the result is -1 and nothing stays open.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Without SO_BROADCAST the kernel refuses to send to a broadcast address, and without
    // IP_PKTINFO Receive could not tell the interface. Port 0 in the bind lets the kernel choose a
    // free port.
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `packet` to the limited broadcast address's control port out of interface `index`, from
// `source` (host order).
bool BroadcastOn(int fd, unsigned index, std::uint32_t source, const std::vector<std::uint8_t>& packet)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kGvcpPort);
    to.sin_addr.s_addr = htonl(kLimitedBroadcast);
    // iovec has no const form; sendmsg only reads the bytes.
    iovec io{const_cast<std::uint8_t*>(packet.data()), packet.size()};
    // The control buffer is walked as cmsghdr structures, so it needs their alignment, and
    // CMSG_SPACE includes the padding after the data.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // The index chooses the outgoing interface in place of the routing table, which would send a
    // limited broadcast out of one interface only. ipi_spec_dst sets the source address the camera
    // sees.
    info.ipi_ifindex = static_cast<int>(index);
    info.ipi_spec_dst.s_addr = htonl(source);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return ::sendmsg(fd, &message, 0) == static_cast<ssize_t>(packet.size());
}

// Receives one datagram into `buffer`; its size (0 for none) and the interface it came in on.
std::size_t Receive(int fd, std::uint8_t* buffer, std::size_t capacity, unsigned* index)
{
    iovec io{buffer, capacity};
    // The 64 spare bytes leave room for another control message beside the packet information.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + 64] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // Never blocks, so callers can drain the socket by calling until the result is 0 and only then
    // wait again in WaitReadable.
    const ssize_t size = ::recvmsg(fd, &message, MSG_DONTWAIT);
    if (size <= 0 || (message.msg_flags & MSG_TRUNC) != 0)
        return 0; // a datagram larger than any answer is not one
    *index = 0;
    // If no packet information is found the index stays 0, which no interface has; DiscoverGigE
    // then finds no match and drops the answer.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO && c->cmsg_len >= CMSG_LEN(sizeof(in_pktinfo))) {
            in_pktinfo info{};
            // Copied out instead of read through a cast, as CMSG_DATA does not promise the
            // alignment of in_pktinfo.
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            *index = static_cast<unsigned>(info.ipi_ifindex);
        }
    }
    return static_cast<std::size_t>(size);
}

// Waits until `fd` has a datagram or `deadline` passes.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline)
{
    // The cast cuts to whole milliseconds, so with 0.7 ms left the count is 0 and the wait is
    // over. Stopping at 0 or below also keeps a negative timeout, which means waiting without end,
    // from reaching poll.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(left.count())) > 0;
}

constexpr std::size_t kReceiveCapacity = 1024; // larger than every control acknowledgement read here

} // namespace

// Checks the header and length before it writes anything, so `answer` is untouched when the result
// is false. The interface fields are not in the packet; DiscoverGigE fills them in from where the
// datagram arrived.
bool ParseDiscoveryAck(const std::uint8_t* packet, std::size_t size, GigEAnswer* answer)
{
    if (packet == nullptr || size < kGvcpHeaderSize)
        return false;
    const std::uint16_t status = Read16(packet);
    const std::uint16_t command = Read16(packet + 2);
    const std::size_t length = Read16(packet + 4);
    // The size test above keeps the subtraction from wrapping. The length the packet claims must
    // fit in what was received; bytes beyond that length are tolerated. The furthest field read
    // below ends at 0xE8 + 16 = 0xF8.
    if (status != 0 || command != kDiscoveryAck || length < kDiscoveryAckPayloadSize ||
        length > size - kGvcpHeaderSize)
        return false;
    const std::uint8_t* data = packet + kGvcpHeaderSize;
    // Skipping the two reserved bytes, the six MAC bytes come from offsets 0x0A to 0x0F in order.
    answer->mac = {data[kMacHigh + 2], data[kMacHigh + 3], data[kMacLow],
                   data[kMacLow + 1], data[kMacLow + 2], data[kMacLow + 3]};
    answer->address = Read32(data + kCurrentIp);
    answer->mask = Read32(data + kCurrentMask);
    answer->gateway = Read32(data + kCurrentGateway);
    answer->vendor = Field(data + kManufacturer, 32);
    answer->model = Field(data + kModel, 32);
    answer->serial = Field(data + kSerial, 16);
    answer->userName = Field(data + kUserName, 16);
    // The serial is one of the three values DiscoverGigE compares to recognise a duplicate, and it
    // is left non-empty this way even for a camera that reports none.
    if (answer->serial.empty())
        answer->serial = MacText(answer->mac);
    return true;
}

std::vector<std::uint8_t> ForceIpPacket(const MacAddress& mac, std::uint32_t ip, std::uint32_t mask,
                                        std::uint32_t gateway, std::uint16_t requestId)
{
    // Filled with zeros, so the bytes between the fields written below go out as zero.
    std::vector<std::uint8_t> packet(kGvcpHeaderSize + kForceIpPayloadSize, 0);
    packet[0] = kGvcpKey;
    packet[1] = kFlagAcknowledge;
    Write16(&packet[2], kForceIpCommand);
    Write16(&packet[4], static_cast<std::uint16_t>(kForceIpPayloadSize));
    Write16(&packet[6], requestId);
    std::uint8_t* payload = &packet[kGvcpHeaderSize];
    // The MAC is split as in the discovery data: bytes 0-1 go to payload offsets 2-3, bytes 2-5 to
    // offsets 4-7.
    payload[kForceMacHigh] = mac[0];
    payload[kForceMacHigh + 1] = mac[1];
    std::copy(mac.begin() + 2, mac.end(), payload + kForceMacLow);
    Write32(payload + kForceIp, ip);
    Write32(payload + kForceMask, mask);
    Write32(payload + kForceGateway, gateway);
    return packet;
}

// Sends one question out of each interface and collects answers until `wait` has passed; it cannot
// end sooner, since the number of cameras is unknown. The result is empty both when nothing
// answered and when no socket could be opened.
std::vector<GigEAnswer> DiscoverGigE(std::chrono::milliseconds wait)
{
    std::vector<GigEAnswer> found;
    const int fd = BroadcastSocket();
    if (fd < 0)
        return found;
    // One command per interface, from its first address.
    std::map<unsigned, LocalAddress> interfaces;
    // emplace does nothing for an index already present, so an interface with two addresses is
    // asked once, from the address listed first.
    for (const LocalAddress& local : LocalAddresses())
        interfaces.emplace(local.index, local);
    const std::uint16_t id = NextRequestId();
    // Discovery has no payload: the packet is the header alone, and its length field at bytes 4-5
    // stays 0.
    std::vector<std::uint8_t> command(kGvcpHeaderSize, 0);
    command[0] = kGvcpKey;
    // A camera configured for another subnet may be unable to send a unicast answer to this
    // machine, so it is allowed to broadcast it.
    command[1] = kFlagAcknowledge | kFlagAllowBroadcastAck;
    Write16(&command[2], kDiscoveryCommand);
    Write16(&command[6], id);
    // The result is ignored on purpose of the loop: an interface that cannot send must not keep
    // the others from being asked.
    for (const auto& [index, local] : interfaces)
        BroadcastOn(fd, index, local.address, command);

    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::uint8_t buffer[kReceiveCapacity];
    // The outer loop waits for the socket, the inner one empties it, so a burst of answers is read
    // without a poll for each.
    while (WaitReadable(fd, deadline)) {
        unsigned index = 0;
        std::size_t size = 0;
        while ((size = Receive(fd, buffer, sizeof buffer, &index)) != 0) {
            GigEAnswer answer;
            if (!ParseDiscoveryAck(buffer, size, &answer) || Read16(buffer + 6) != id)
                continue; // not an answer to this question
            const auto where = interfaces.find(index);
            if (where == interfaces.end())
                continue;
            answer.interfaceIndex = index;
            answer.interfaceName = where->second.name;
            answer.interfaceAddress = where->second.address;
            // A camera reachable over two interfaces answers twice; the first answer is kept, and
            // with it the interface that Force IP will later use. The same MAC with another
            // address or serial counts as a separate entry.
            const bool known = std::any_of(found.begin(), found.end(), [&](const GigEAnswer& a) {
                return a.mac == answer.mac && a.address == answer.address && a.serial == answer.serial;
            });
            if (!known)
                found.push_back(std::move(answer));
        }
    }
    ::close(fd);
    return found;
}

// Compares the network bits under each local mask: with mask 0xFFFFFF00, two addresses match when
// their upper 24 bits are equal. A mask of 0 would match every address, so it is skipped. The
// interfaces are read afresh on each call.
bool InLocalSubnet(std::uint32_t address)
{
    for (const LocalAddress& local : LocalAddresses())
        if (local.mask != 0 && (local.address & local.mask) == (address & local.mask))
            return true;
    return false;
}

std::string AddressText(std::uint32_t address)
{
    in_addr a{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// Counts the leading one bits, then rebuilds a mask of that length to see whether any bit is set
// after the first gap. 0xFFFFFF00 gives 24; 0xFF00FF00 counts 8, rebuilds 0xFF000000, differs and
// gives -1. Mask 0 gives 0, handled apart because shifting a 32-bit value by 32 is undefined.
int PrefixLength(std::uint32_t mask)
{
    int length = 0;
    while (length < 32 && (mask & (0x80000000u >> length)) != 0)
        ++length;
    const std::uint32_t contiguous = length == 0 ? 0 : ~std::uint32_t{0} << (32 - length);
    return mask == contiguous ? length : -1;
}

std::string MacText(const MacAddress& mac)
{
    // Six pairs of digits and five colons make 17 characters, plus the terminating zero.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

// Takes only a complete dotted address and returns it in host order; on null or malformed text
// `address` is left as it was.
bool ParseAddress(const char* text, std::uint32_t* address)
{
    in_addr a{};
    if (text == nullptr || inet_pton(AF_INET, text, &a) != 1)
        return false;
    *address = ntohl(a.s_addr);
    return true;
}

// Broadcasts the command, naming the camera by its MAC, because the camera may sit in a subnet
// this machine cannot address. Timeout doubles as "no answer yet" and keeps the loops running;
// three attempts of 500 ms bound the wait to about 1.5 s.
CameraStatus SendForceIp(const GigEAnswer& where, std::uint32_t ip, std::uint32_t mask, std::uint32_t gateway)
{
    const int fd = BroadcastSocket();
    if (fd < 0)
        return CameraStatus::Timeout;
    CameraStatus status = CameraStatus::Timeout;
    for (int attempt = 0; attempt < 3 && status == CameraStatus::Timeout; ++attempt) {
        // A new id for each attempt means that a late answer to an earlier attempt is passed over.
        const std::uint16_t id = NextRequestId();
        if (!BroadcastOn(fd, where.interfaceIndex, where.interfaceAddress, ForceIpPacket(where.mac, ip, mask, gateway, id)))
            break;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        std::uint8_t buffer[kReceiveCapacity];
        while (status == CameraStatus::Timeout && WaitReadable(fd, deadline)) {
            unsigned index = 0;
            std::size_t size = 0;
            while ((size = Receive(fd, buffer, sizeof buffer, &index)) != 0) {
                // Acknowledgement header: status, answer, length, acknowledge id.
                if (size < kGvcpHeaderSize || Read16(buffer + 2) != kForceIpAck || Read16(buffer + 6) != id)
                    continue;
                // Any matching acknowledgement ends the retries: a camera that refused would not
                // be asked again, only one that stayed silent.
                status = Read16(buffer) == 0 ? CameraStatus::Ok : CameraStatus::NotSupported;
                break;
            }
        }
    }
    ::close(fd);
    return status;
}

// --- what discovery said about each listed camera ----------------------------------------------

namespace {

// What discovery last said about a camera, and whether its address was in a local subnet then.
struct Record {
    GigEAnswer answer;
    bool reachable = true;
};

// The mutex guards both containers. Cameras are keyed by pointer, and the pointer is only compared
// here, never followed.
struct Records {
    std::mutex mutex;
    std::map<const Corvane2::CameraBase*, Record> byCamera;
    std::set<std::string> texts; // every text handed out, valid until exit
    // Set nodes do not move when others are inserted, so the pointer stays good as the set grows,
    // and an equal text is stored once and gives the same pointer again. The caller must hold the
    // mutex.
    const char* Keep(const std::string& text) { return texts.insert(text).first->c_str(); }
};

Records& TheRecords()
{
    // A local static is initialised exactly once even when several threads arrive together.
    static Records* const records = new Records; // never destroyed: used until exit
    return *records;
}

// Empty for a reachable camera. The mask is shown as a prefix when it has one, so 0xFFFF0000
// prints as 16; a mask with gaps, where PrefixLength gives -1, is printed in dotted form.
std::string ReasonFor(const Record& record)
{
    if (record.reachable)
        return {};
    const int prefix = PrefixLength(record.answer.mask);
    return "outside every local subnet (" + AddressText(record.answer.address) + "/" +
           (prefix >= 0 ? std::to_string(prefix) : AddressText(record.answer.mask)) + " on " +
           record.answer.interfaceName + ")";
}

} // namespace

// Copies the record out under the lock, so the caller holds no reference into the map. Either
// output may be null; when the camera has no record, neither is written.
bool NetworkRecordOf(const Corvane2::CameraBase* camera, GigEAnswer* answer, bool* reachable)
{
    Records& records = TheRecords();
    std::lock_guard lock(records.mutex);
    const auto it = records.byCamera.find(camera);
    if (it == records.byCamera.end())
        return false;
    if (answer != nullptr)
        *answer = it->second.answer;
    if (reachable != nullptr)
        *reachable = it->second.reachable;
    return true;
}

// Replaces an earlier record of the same camera.
void KeepNetworkRecord(const Corvane2::CameraBase* camera, const GigEAnswer& answer, bool reachable)
{
    Records& records = TheRecords();
    std::lock_guard lock(records.mutex);
    records.byCamera[camera] = Record{answer, reachable};
}

// --- the open camera's IP configuration -----------------------------------------------------------

CameraStatus GenICamDevice::WithGvDevice(const std::function<void(ArvGvDevice*, GError**)>& call)
{
    // The mutex stays held while `call` runs, which keeps other requests off the device; the
    // stream thread's probe only tries this lock and skips its turn meanwhile. `call` reports
    // failure solely through the GError, which becomes the status afterwards.
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    // A camera that Aravis reaches by another transport has no GigE Vision registers to ask.
    if (!ARV_IS_GV_DEVICE(m_device))
        return Done(CameraStatus::NotSupported);
    ErrorHolder error;
    call(ARV_GV_DEVICE(m_device), &error);
    return Done(StatusOf(error.error));
}

// Takes no lock: GetFrameStatistics calls it while holding the frame mutex.
std::uint32_t GenICamDevice::PacketSize() const { return m_packetSize; }

// A camera without a record is not reported as unreachable.
bool IsUnreachable(const Corvane2::CameraBase* camera)
{
    bool reachable = true;
    return NetworkRecordOf(camera, nullptr, &reachable) && !reachable;
}

} // namespace Corvane2Camera::detail

namespace Corvane2Camera {

using Corvane2::CameraStatus;
using namespace detail;

namespace {

// Returns a text that stays valid until exit, empty rather than null for a camera without a
// record. NetworkRecordOf takes and releases the records mutex before it is locked again here; the
// mutex is not recursive, so `pick`, which runs under it, must not look up a record itself.
const char* KeptText(const Corvane2::CameraBase* camera, std::string (*pick)(const GigEAnswer&, bool))
{
    GigEAnswer answer;
    bool reachable = true;
    const bool found = NetworkRecordOf(camera, &answer, &reachable);
    Records& records = TheRecords();
    std::lock_guard lock(records.mutex);
    return records.Keep(found ? pick(answer, reachable) : std::string());
}

// A mask, an address in it that is neither its network nor its broadcast address, a gateway.
bool ParseSettings(const char* ip, const char* mask, const char* gateway, std::uint32_t* address,
                   std::uint32_t* netmask, std::uint32_t* router)
{
    // The outputs may already be partly written when the result is false, so callers use them only
    // after true.
    if (!ParseAddress(ip, address) || !ParseAddress(mask, netmask))
        return false;
    // Refuses both a mask of 0 and one with gaps, for which the prefix is -1.
    const int prefix = PrefixLength(*netmask);
    if (prefix <= 0)
        return false;
    // The host part is what the mask leaves over. With mask 0xFFFFFF00 it runs from 0 to 0xFF: 0
    // is the network and 0xFF the broadcast address, both refused, while 20 passes. Prefixes 31
    // and 32 are exempt, having no bits to spare for those two.
    const std::uint32_t host = *address & ~*netmask;
    const bool multicast = (*address >> 28) >= 0xE; // multicast and reserved
    if (*address == 0 || multicast || (prefix < 31 && (host == 0 || host == ~*netmask)))
        return false;
    *router = 0;
    // A null or empty gateway is accepted and stays 0, meaning none.
    return gateway == nullptr || *gateway == '\0' || ParseAddress(gateway, router);
}

// 16 characters hold the longest dotted IPv4 text, 15, and its zero; snprintf cuts anything
// longer. The string from GLib is a new allocation and is freed here. A null address gives an
// empty text.
void Copy(GInetAddress* address, char (&text)[16])
{
    text[0] = '\0';
    if (address == nullptr)
        return;
    gchar* s = g_inet_address_to_string(address);
    std::snprintf(text, sizeof text, "%s", s != nullptr ? s : "");
    g_free(s);
}

void Copy(GInetAddressMask* mask, char (&text)[16])
{
    text[0] = '\0';
    // The address inside the mask is borrowed from it, so it is not released here.
    if (mask != nullptr)
        Copy(g_inet_address_mask_get_address(mask), text);
}

using IpGetter = gboolean (*)(ArvGvDevice*, GInetAddress**, GInetAddressMask**, GInetAddress**, GError**);

// Shared by the current and the persistent configuration, whose Aravis getters have the same
// signature. The settings are cleared first, so a camera that cannot be asked leaves empty texts
// instead of old ones.
CameraStatus ReadIp(const Corvane2::CameraBase* camera, IpSettings* settings, IpGetter getter)
{
    if (settings != nullptr)
        *settings = IpSettings{};
    GenICamDevice* device = GenICamDeviceOf(const_cast<Corvane2::CameraBase*>(camera));
    if (device == nullptr || settings == nullptr)
        return CameraStatus::NotSupported;
    return device->WithGvDevice([&](ArvGvDevice* gv, GError** error) {
        // Starting from null lets a getter that sets nothing pass through: Copy then writes an
        // empty text and g_clear_object does nothing.
        GInetAddress* ip = nullptr;
        GInetAddressMask* mask = nullptr;
        GInetAddress* gateway = nullptr;
        getter(gv, &ip, &mask, &gateway, error);
        Copy(ip, settings->address);
        Copy(mask, settings->mask);
        Copy(gateway, settings->gateway);
        g_clear_object(&ip);
        g_clear_object(&mask);
        g_clear_object(&gateway);
    });
}

} // namespace

const char* CameraSubnetMask(const Corvane2::CameraBase* camera)
{
    return KeptText(camera, [](const GigEAnswer& a, bool) { return AddressText(a.mask); });
}

const char* CameraMacAddress(const Corvane2::CameraBase* camera)
{
    return KeptText(camera, [](const GigEAnswer& a, bool) { return MacText(a.mac); });
}

const char* UnreachableReason(const Corvane2::CameraBase* camera)
{
    // Rebuilds a Record from the copied values, so that ReasonFor alone decides the wording.
    return KeptText(camera, [](const GigEAnswer& a, bool reachable) { return ReasonFor(Record{a, reachable}); });
}

// Works from the discovery record, since a camera in a foreign subnet cannot be opened first. The
// checks run from support to settings to open state, and nothing is sent until all have passed.
CameraStatus ForceIp(Corvane2::CameraBase* camera, const char* ip, const char* mask, const char* gateway)
{
    GigEAnswer where;
    GenICamDevice* device = GenICamDeviceOf(const_cast<Corvane2::CameraBase*>(camera));
    if (device == nullptr || !NetworkRecordOf(camera, &where, nullptr))
        return CameraStatus::NotSupported;
    std::uint32_t address = 0, netmask = 0, router = 0;
    if (!ParseSettings(ip, mask, gateway, &address, &netmask, &router))
        return CameraStatus::OutOfRange;
    // An open camera is connected at its present address, which this command would change.
    if (device->IsOpen())
        return CameraStatus::Busy;
    const CameraStatus status = SendForceIp(where, address, netmask, router);
    if (status != CameraStatus::Ok)
        return status;
    // The camera answers at its new address from now on.
    where.address = address;
    where.mask = netmask;
    where.gateway = router;
    // Reachability is worked out again for the new address, so IsUnreachable and UnreachableReason
    // follow the change without another discovery.
    KeepNetworkRecord(camera, where, InLocalSubnet(address));
    // Only the address differs; the rest of the device's information is handed back as it was.
    DeviceInfo info = device->Info();
    info.address = AddressText(address);
    device->Rediscovered(info);
    return CameraStatus::Ok;
}

// Asks the camera itself, unlike CameraSubnetMask, which repeats what was recorded.
CameraStatus GetCurrentIp(const Corvane2::CameraBase* camera, IpSettings* settings)
{
    return ReadIp(camera, settings, arv_gv_device_get_current_ip);
}

CameraStatus GetPersistentIp(const Corvane2::CameraBase* camera, IpSettings* settings)
{
    return ReadIp(camera, settings, arv_gv_device_get_persistent_ip);
}

CameraStatus SetPersistentIp(Corvane2::CameraBase* camera, const char* ip, const char* mask, const char* gateway)
{
    GenICamDevice* device = GenICamDeviceOf(const_cast<Corvane2::CameraBase*>(camera));
    if (device == nullptr)
        return CameraStatus::NotSupported;
    std::uint32_t address = 0, netmask = 0, router = 0;
    if (!ParseSettings(ip, mask, gateway, &address, &netmask, &router))
        return CameraStatus::OutOfRange;
    // The parsed values are turned back into text, so a null or empty gateway reaches Aravis as
    // the all-zero address and not as null. The strings outlive the call, which WithGvDevice makes
    // before it returns.
    const std::string a = AddressText(address), m = AddressText(netmask), g = AddressText(router);
    return device->WithGvDevice([&](ArvGvDevice* gv, GError** error) {
        arv_gv_device_set_persistent_ip_from_string(gv, a.c_str(), m.c_str(), g.c_str(), error);
    });
}

CameraStatus GetIpConfigurationMode(const Corvane2::CameraBase* camera, IpConfigurationMode* mode)
{
    // Set before anything can fail, so the caller finds None whenever the camera could not be
    // asked.
    if (mode != nullptr)
        *mode = IpConfigurationMode::None;
    GenICamDevice* device = GenICamDeviceOf(const_cast<Corvane2::CameraBase*>(camera));
    if (device == nullptr || mode == nullptr)
        return CameraStatus::NotSupported;
    return device->WithGvDevice([&](ArvGvDevice* gv, GError** error) {
        switch (arv_gv_device_get_ip_configuration_mode(gv, error)) {
        case ARV_GV_IP_CONFIGURATION_MODE_PERSISTENT_IP: *mode = IpConfigurationMode::PersistentIp; break;
        case ARV_GV_IP_CONFIGURATION_MODE_DHCP: *mode = IpConfigurationMode::Dhcp; break;
        case ARV_GV_IP_CONFIGURATION_MODE_LLA: *mode = IpConfigurationMode::Lla; break;
        case ARV_GV_IP_CONFIGURATION_MODE_FORCE_IP: *mode = IpConfigurationMode::ForceIp; break;
        default: *mode = IpConfigurationMode::None; break;
        }
    });
}

CameraStatus SetIpConfigurationMode(Corvane2::CameraBase* camera, IpConfigurationMode mode)
{
    GenICamDevice* device = GenICamDeviceOf(const_cast<Corvane2::CameraBase*>(camera));
    if (device == nullptr)
        return CameraStatus::NotSupported;
    ArvGvIpConfigurationMode arvMode;
    // Only these three modes can be stored; None and ForceIp are refused here, before the device
    // is locked. As the default case returns, arvMode has a value whenever the call below is
    // reached.
    switch (mode) {
    case IpConfigurationMode::PersistentIp: arvMode = ARV_GV_IP_CONFIGURATION_MODE_PERSISTENT_IP; break;
    case IpConfigurationMode::Dhcp: arvMode = ARV_GV_IP_CONFIGURATION_MODE_DHCP; break;
    case IpConfigurationMode::Lla: arvMode = ARV_GV_IP_CONFIGURATION_MODE_LLA; break;
    default: return CameraStatus::OutOfRange;
    }
    return device->WithGvDevice([&](ArvGvDevice* gv, GError** error) {
        arv_gv_device_set_ip_configuration_mode(gv, arvMode, error);
    });
}

} // namespace Corvane2Camera
