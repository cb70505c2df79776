// GigE Vision network set-up through the public API: discovery of a camera outside every local
// subnet, Force IP checked field by field as the camera receives it, and the IP configuration of
// an open camera. A stand-in of the test's own plays a camera that claims an address outside lo's
// subnet: it answers discovery and Force IP on the namespace's broadcast address and records what
// it receives. Runs through tools/private-network only.
#include "FakeCameras.h"

#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>
#include <Corvane2Camera/GigENetwork.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>


namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2Camera::CameraAvailability;
using Corvane2Test::FakeCamera;
using namespace std::chrono_literals;

constexpr unsigned kDiscoveryTimeoutMs = 5000;

// Reads two bytes in network order, high byte first: 02 43 gives 0x0243. There is no bounds check,
// so the caller must know that at + 1 lies inside the packet.
std::uint16_t Get16(const std::vector<std::uint8_t>& p, std::size_t at) { return std::uint16_t(p[at] << 8 | p[at + 1]); }
// Each of the upper bytes is widened before its shift. Without the cast a byte of 0x80 or more
// would be promoted to int and shifted by 24 into the sign bit.
std::uint32_t Get32(const std::vector<std::uint8_t>& p, std::size_t at) {
    return std::uint32_t(p[at]) << 24 | std::uint32_t(p[at + 1]) << 16 | std::uint32_t(p[at + 2]) << 8 | p[at + 3];
}
void Put16(std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t v) { p[at] = v >> 8; p[at + 1] = v & 0xFF; }
void Put32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
std::uint32_t Ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

/// What the stand-in sends for a discovery command.
enum class Answer { Good, Truncated, LengthBeyondDatagram, LengthShort, WrongCommand, ErrorStatus, Oversized };

/// A datagram the stand-in received: its bytes, where it was sent to and on which interface.
struct Received {
    std::vector<std::uint8_t> bytes;
    // Host byte order, taken from the packet information of the datagram; stays 0 if the kernel
    // delivered none.
    std::uint32_t destination = 0;
    unsigned interfaceIndex = 0;
};

/// Plays a GigE Vision camera on the namespace's broadcast address (255.255.255.255:3956): answers
/// discovery with the address it claims, answers FORCEIP for its MAC (and then claims the new
/// address), records every FORCEIP it receives.
class StandIn {
public:
    StandIn(std::string serial, std::array<std::uint8_t, 6> mac, const char* address, const char* mask,
            Answer answer = Answer::Good)
        : m_serial(std::move(serial)), m_mac(mac), m_address(Ip(address)), m_mask(Ip(mask)), m_answer(answer) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        ::setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(3956);
        // Bound to the broadcast address and not to INADDR_ANY, the socket gets only datagrams
        // sent to 255.255.255.255. Unicast traffic to a fake camera on 127.0.0.x does not reach
        // it.
        at.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        m_thread = std::thread([this] { Run(); });
    }
    // The order matters: raise the flag, wait for the thread, then close. Closing first would
    // leave Run polling a descriptor that is gone or already reused. The join can wait for one
    // poll timeout, about 50 ms.
    ~StandIn() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    bool Bound() const { return m_bound; }
    void AnswerForceIp(bool answer) { m_answerForceIp = answer; }
    // Hands out a copy made under the lock, so a test can look through it while the thread goes on
    // appending.
    std::vector<Received> ForceIpCommands() {
        std::lock_guard lock(m_mutex);
        return m_forceIp;
    }
    std::vector<std::uint16_t> AcknowledgedIds() {
        std::lock_guard lock(m_mutex);
        return m_acked;
    }

private:
    void Run() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 50 ms limit is what lets the loop notice m_stop when no traffic arrives. Zero
            // (timeout) and negative (error) results both go back to the loop condition.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            std::vector<std::uint8_t> buffer(2048);
            sockaddr_in from{};
            iovec io{buffer.data(), buffer.size()};
            alignas(cmsghdr) char control[256] = {};
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t size = ::recvmsg(m_fd, &message, 0);
            // The comparison is signed, so a failed recvmsg (-1) is dropped here too and never
            // reaches the resize below.
            if (size < 8)
                continue; // every command has its 8-byte header
            buffer.resize(std::size_t(size));
            // Copied after the resize, so the recorded bytes have the exact length of the datagram
            // and a test can check its size.
            Received received{buffer};
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c))
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                    // Copied out with memcpy instead of read through a cast pointer, since the
                    // control data carries no alignment promise for in_pktinfo.
                    in_pktinfo info{};
                    std::memcpy(&info, CMSG_DATA(c), sizeof info);
                    received.destination = ntohl(info.ipi_addr.s_addr);
                    received.interfaceIndex = unsigned(info.ipi_ifindex);
                }
            // Commands start with 0x42. The acknowledges built here start with 0x00 or, for
            // ErrorStatus, 0x80, so such a packet would be ignored.
            if (buffer[0] != 0x42)
                continue;
            const std::uint16_t command = Get16(buffer, 2);
            const std::uint16_t id = Get16(buffer, 6);
            // Must be set before either answer below, because Send uses it to choose the outgoing
            // interface.
            m_interface = received.interfaceIndex;
            if (command == 0x0002)
                Send(from, DiscoveryAck(id));
            if (command == 0x0004) {
                {
                    // Every FORCEIP is recorded, whichever MAC it names, and before any
                    // acknowledge goes out. Once ForceIp has returned on that acknowledge, the
                    // command is therefore already in the list and the test need not wait.
                    std::lock_guard lock(m_mutex);
                    m_forceIp.push_back(received);
                }
                // The command is 8 header bytes plus 56 of payload. The MAC is split in two: its
                // first two bytes at payload offset 2 (buffer 10), the other four at payload
                // offset 4 (buffer 12). The size test comes first so that a short packet is not
                // indexed out of range.
                const bool mine = buffer.size() >= 64 && std::equal(m_mac.begin(), m_mac.begin() + 2, &buffer[10]) &&
                                  std::equal(m_mac.begin() + 2, m_mac.end(), &buffer[12]);
                if (mine && m_answerForceIp) {
                    // Payload offsets 20 and 36 plus the 8-byte header give 28 and 44. From here
                    // on DiscoveryAck claims the new address and mask, so a later discovery finds
                    // the camera where it was moved.
                    m_address = Get32(buffer, 28);
                    m_mask = Get32(buffer, 44);
                    // A bare header: status 0, payload length 0, and the request id echoed so that
                    // the sender can match the answer to its command.
                    std::vector<std::uint8_t> ack(8, 0);
                    Put16(ack, 2, 0x0005);
                    Put16(ack, 6, id);
                    {
                        // Stored before the send, so the id is visible to the test as soon as
                        // ForceIp returns.
                        std::lock_guard lock(m_mutex);
                        m_acked.push_back(id);
                    }
                    // A camera that just changed its address answers by broadcast, to the
                    // application's port.
                    sockaddr_in to = from;
                    // Only the address is replaced; the port stays the one the command came from.
                    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
                    Send(to, ack);
                }
            }
        }
    }

    // Builds a complete 256-byte answer (8 header, 0xF8 = 248 payload) and spoils it in at most
    // one way, as m_answer says. Keeping the rest correct means that a rejected answer can be put
    // down to that one defect.
    std::vector<std::uint8_t> DiscoveryAck(std::uint16_t id) const {
        std::vector<std::uint8_t> ack(8 + 0xF8, 0);
        // WrongCommand uses 0x0005, the code that acknowledges a FORCEIP above, with an otherwise
        // valid discovery payload.
        Put16(ack, 2, m_answer == Answer::WrongCommand ? 0x0005 : 0x0003);
        Put16(ack, 0, m_answer == Answer::ErrorStatus ? 0x8001 : 0);
        // The payload really holds 248 bytes. LengthBeyondDatagram claims 1024, more than was
        // sent; LengthShort claims 240, eight fewer than a full discovery payload.
        Put16(ack, 4, m_answer == Answer::LengthBeyondDatagram ? 0x0400 : m_answer == Answer::LengthShort ? 0x00F0 : 0xF8);
        Put16(ack, 6, id);
        std::uint8_t* d = &ack[8];
        d[0] = 0x00, d[1] = 0x02, d[2] = 0x00, d[3] = 0x00; // version 2.0
        // Two bytes at 0x0A and four at 0x0C lie next to each other, the same high and low split
        // that FORCEIP uses to name the camera.
        std::copy(m_mac.begin(), m_mac.begin() + 2, d + 0x0A);
        std::copy(m_mac.begin() + 2, m_mac.end(), d + 0x0C);
        Put32(ack, 8 + 0x24, m_address);
        Put32(ack, 8 + 0x34, m_mask);
        // The text fields are copied without a terminator; the zero-filled packet supplies it.
        std::memcpy(d + 0x48, "Corvane2Test", 12);
        std::memcpy(d + 0x68, "StandIn", 7);
        // At most 16 bytes are copied, so a longer serial is cut and one of exactly 16 fills its
        // field without a terminator.
        std::memcpy(d + 0xD8, m_serial.data(), std::min<std::size_t>(m_serial.size(), 16));
        // Keeps 100 payload bytes, so the address, mask and vendor survive while the model at 0x68
        // (104) and the serial at 0xD8 are cut off. The length field still says 248.
        if (m_answer == Answer::Truncated)
            ack.resize(8 + 100);
        // The first 256 bytes stay well formed and the length field still says 248; only the
        // datagram is too long, by 1244 bytes. The resize can move the storage, so d must not be
        // used after this point.
        if (m_answer == Answer::Oversized)
            ack.resize(1500, 'x');
        return ack;
    }

    void Send(const sockaddr_in& to, const std::vector<std::uint8_t>& packet) {
        // Only inside the namespace: loopback addresses and its broadcast.
        const std::uint32_t a = ntohl(to.sin_addr.s_addr);
        if ((a >> 24) != 127 && a != INADDR_BROADCAST)
            return;
        // Out of the interface the command came in on, as a camera on that link answers.
        iovec io{const_cast<std::uint8_t*>(packet.data()), packet.size()};
        // Zeroed, aligned for cmsghdr and sized by CMSG_SPACE for exactly one in_pktinfo, so
        // CMSG_FIRSTHDR below always finds room for its header.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr message{};
        message.msg_name = const_cast<sockaddr_in*>(&to);
        message.msg_namelen = sizeof to;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        // A limited broadcast does not say by itself which link to use; the index does. The other
        // fields stay zero, which leaves the source address to the kernel.
        info.ipi_ifindex = int(m_interface);
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
        ::sendmsg(m_fd, &message, 0);
    }

    const std::string m_serial;
    const std::array<std::uint8_t, 6> m_mac;
    std::atomic<std::uint32_t> m_address;
    std::atomic<std::uint32_t> m_mask;
    const Answer m_answer;
    // Set by the test and read by the thread, hence atomic.
    std::atomic<bool> m_answerForceIp{true};
    int m_fd = -1;
    // Needs no lock: only the thread, through Run and Send, touches it.
    unsigned m_interface = 0;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    // Guards m_forceIp and m_acked, which the thread fills while the test reads them.
    std::mutex m_mutex;
    std::vector<Received> m_forceIp;
    std::vector<std::uint16_t> m_acked;
    std::thread m_thread;
};

// The 0x02 in the first byte marks a locally administered address, so it cannot clash with one
// assigned by a manufacturer. In a FORCEIP it appears as 0x0243 and 0x32000007.
constexpr std::array<std::uint8_t, 6> kMac = {0x02, 0x43, 0x32, 0x00, 0x00, 0x07};

// Looks a camera up by serial number because its index depends on what else is listed. Returns the
// first match, or null when none has that serial.
CameraBase* Listed(const std::string& serial) {
    for (std::size_t i = 0; i < Corvane2Camera::CameraCount(); ++i)
        if (serial == Corvane2Camera::CameraAt(i)->GetSerialNumber())
            return Corvane2Camera::CameraAt(i);
    return nullptr;
}

class GigENetwork : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test here sends a
    // broadcast when the private network is missing.
    void SetUp() override {
        ASSERT_EQ(Corvane2Test::PrivateNetworkProblem(), "") << "network tests run through tools/private-network only";
    }
};

// --- unreachable cameras and Force IP ----------------------------------------------------------

TEST_F(GigENetwork, DiscoveryListsACameraOutsideEverySubnetAsUnreachableWithItsAddressAndMask) {
    FakeCamera reachable("127.0.0.2", "NEAR2");
    ASSERT_TRUE(reachable.Start());
    StandIn outside("OUTSIDE7", kMac, "192.168.7.20", "255.255.255.0");
    ASSERT_TRUE(outside.Bound());

    Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs);
    CameraBase* far = Listed("OUTSIDE7");
    ASSERT_NE(far, nullptr) << "the stand-in is listed";
    EXPECT_NE(dynamic_cast<Corvane2::GigECamera*>(far), nullptr);
    EXPECT_STREQ(far->GetVendorName(), "Corvane2Test");
    EXPECT_STREQ(far->GetModelName(), "StandIn");
    EXPECT_STREQ(Corvane2Camera::CameraAddress(far), "192.168.7.20");
    EXPECT_STREQ(Corvane2Camera::CameraSubnetMask(far), "255.255.255.0");
    EXPECT_STREQ(Corvane2Camera::CameraMacAddress(far), "02:43:32:00:00:07");
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(far), CameraAvailability::Unreachable);
    EXPECT_STREQ(Corvane2Camera::UnreachableReason(far), "outside every local subnet (192.168.7.20/24 on lo)");

    CameraBase* near = Listed("NEAR2");
    ASSERT_NE(near, nullptr);
    EXPECT_STREQ(Corvane2Camera::CameraAddress(near), "127.0.0.2");
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(near), CameraAvailability::Available);
    EXPECT_STREQ(Corvane2Camera::UnreachableReason(near), "");

    // Through the C interface too.
    std::int32_t availability = -1;
    // The C interface reports plain numbers: for this same camera 2 stands for Unreachable.
    // Starting from -1 proves that the call wrote the value.
    EXPECT_EQ(Corvane2Camera_GetAvailability(reinterpret_cast<Corvane2Camera_Handle>(far), &availability), 0);
    EXPECT_EQ(availability, 2);
    EXPECT_EQ(Corvane2Camera_GetAvailability(nullptr, &availability), 5);
}

TEST_F(GigENetwork, ForceIpBroadcastsTheStandardCommandToTheCamerasMacOnItsInterface) {
    StandIn outside("OUTSIDE7", kMac, "192.168.7.20", "255.255.255.0");
    ASSERT_TRUE(outside.Bound());
    Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs);
    CameraBase* far = Listed("OUTSIDE7");
    ASSERT_NE(far, nullptr);

    ASSERT_EQ(Corvane2Camera::ForceIp(far, "127.0.0.7", "255.0.0.0", "127.0.0.1"), CameraStatus::Ok);

    const std::vector<Received> sent = outside.ForceIpCommands();
    ASSERT_EQ(sent.size(), 1u) << "one command, acknowledged at once";
    const std::vector<std::uint8_t>& p = sent[0].bytes;
    // Where it went: the limited broadcast on the interface where the camera was found.
    EXPECT_EQ(sent[0].destination, 0xFFFFFFFFu);
    EXPECT_EQ(sent[0].interfaceIndex, ::if_nametoindex("lo"));
    // Fatal on purpose: the checks below index up to byte 63 and would read past the end of a
    // shorter packet.
    ASSERT_EQ(p.size(), 64u) << "8-byte header and 56-byte payload";
    // Header.
    EXPECT_EQ(p[0], 0x42) << "key";
    // Only the lowest bit is compared, so other flag bits may be set without failing the test.
    EXPECT_EQ(p[1] & 0x01, 0x01) << "acknowledge flag";
    EXPECT_EQ(Get16(p, 2), 0x0004) << "FORCEIP_CMD";
    EXPECT_EQ(Get16(p, 4), 56) << "payload length";
    EXPECT_NE(Get16(p, 6), 0) << "request id";
    EXPECT_EQ(outside.AcknowledgedIds(), std::vector<std::uint16_t>{Get16(p, 6)});
    // Payload (offsets from the payload's start).
    auto zero = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (p[8 + i] != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(zero(0, 2)) << "reserved";
    EXPECT_EQ(Get16(p, 8 + 2), 0x0243) << "MAC high";
    EXPECT_EQ(Get32(p, 8 + 4), 0x32000007u) << "MAC low";
    EXPECT_TRUE(zero(8, 20)) << "reserved";
    EXPECT_EQ(Get32(p, 8 + 20), Ip("127.0.0.7")) << "static IP";
    EXPECT_TRUE(zero(24, 36)) << "reserved";
    EXPECT_EQ(Get32(p, 8 + 36), Ip("255.0.0.0")) << "static subnet mask";
    EXPECT_TRUE(zero(40, 52)) << "reserved";
    EXPECT_EQ(Get32(p, 8 + 52), Ip("127.0.0.1")) << "static default gateway";

    // Listed at the new address, reachable, and found there again: the same object.
    EXPECT_STREQ(Corvane2Camera::CameraAddress(far), "127.0.0.7");
    EXPECT_STREQ(Corvane2Camera::CameraSubnetMask(far), "255.0.0.0");
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(far), CameraAvailability::Available);
    EXPECT_STREQ(Corvane2Camera::UnreachableReason(far), "");
    // The count is taken before discovering again. An equal count and the same pointer show that
    // the entry was updated in place, not added a second time under its new address.
    const std::size_t count = Corvane2Camera::CameraCount();
    Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs);
    EXPECT_EQ(Corvane2Camera::CameraCount(), count);
    EXPECT_EQ(Listed("OUTSIDE7"), far);
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(far), CameraAvailability::Available);
}

TEST_F(GigENetwork, ForceIpRefusesBadSettingsAndOtherCamerasAndTimesOutWithoutAnAnswer) {
    StandIn outside("OUTSIDE7", kMac, "192.168.7.20", "255.255.255.0");
    FakeCamera added("127.0.0.3", "ADDED3");
    ASSERT_TRUE(added.Start());
    Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs);
    CameraBase* far = Listed("OUTSIDE7");
    ASSERT_NE(far, nullptr);

    struct Case { const char* ip; const char* mask; const char* gateway; };
    const Case refused[] = {
        {"127.0.0.300", "255.0.0.0", ""},   {"", "255.0.0.0", ""},          {nullptr, "255.0.0.0", ""},
        {"0.0.0.0", "255.0.0.0", ""},       {"224.0.0.7", "255.0.0.0", ""}, {"127.0.0.7", "255.0.255.0", ""},
        {"127.0.0.7", "0.0.0.0", ""},       {"127.0.0.7", nullptr, ""},     {"127.0.0.0", "255.0.0.0", ""},
        {"127.255.255.255", "255.0.0.0", ""}, {"127.0.0.7", "255.0.0.0", "gateway"},
    };
    // The address and mask can be null, and streaming a null char pointer is undefined, so the
    // message replaces them. No row has a null gateway, so that one is printed directly; a new row
    // must keep to this.
    for (const Case& c : refused)
        EXPECT_EQ(Corvane2Camera::ForceIp(far, c.ip, c.mask, c.gateway), CameraStatus::OutOfRange)
            << (c.ip ? c.ip : "null") << " " << (c.mask ? c.mask : "null") << " " << c.gateway;
    EXPECT_TRUE(outside.ForceIpCommands().empty()) << "a refused setting sends nothing";

    // Only a camera that discovery found has a MAC and an interface to send to.
    EXPECT_EQ(Corvane2Camera::ForceIp(nullptr, "127.0.0.7", "255.0.0.0", ""), CameraStatus::NotSupported);
    // The last entry is taken for a simulated camera, so the check counts on ListSimulatedCameras
    // adding its cameras at the end of the list.
    Corvane2Camera::ListSimulatedCameras();
    EXPECT_EQ(Corvane2Camera::ForceIp(Corvane2Camera::CameraAt(Corvane2Camera::CameraCount() - 1), "127.0.0.7",
                                      "255.0.0.0", ""),
              CameraStatus::NotSupported);
    // An open camera keeps its address.
    CameraBase* open = Listed("ADDED3");
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->Open(), CameraStatus::Ok);
    EXPECT_EQ(Corvane2Camera::ForceIp(open, "127.0.0.8", "255.0.0.0", ""), CameraStatus::Busy);
    open->Close();

    outside.AnswerForceIp(false);
    // A null gateway passes the validation here: the call gets as far as waiting for an answer and
    // ends in Timeout, not OutOfRange.
    EXPECT_EQ(Corvane2Camera::ForceIp(far, "127.0.0.7", "255.0.0.0", nullptr), CameraStatus::Timeout);
    // The refused settings sent nothing, so all three commands belong to the call that timed out.
    EXPECT_EQ(outside.ForceIpCommands().size(), 3u) << "asked three times";
    // A Force IP without an acknowledge must leave the listing as it was, since nothing shows that
    // the camera took the address.
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(far), CameraAvailability::Unreachable);
    EXPECT_STREQ(Corvane2Camera::CameraAddress(far), "192.168.7.20");
}

TEST_F(GigENetwork, DiscoveryListsNoCameraFromAMalformedAnswer) {
    // Every stand-in receives the one discovery broadcast; only the well-formed answer lists a camera.
    const std::pair<Answer, const char*> answers[] = {
        {Answer::Truncated, "TRUNCATED"},   {Answer::LengthBeyondDatagram, "BEYOND"},
        {Answer::LengthShort, "SHORT"},     {Answer::WrongCommand, "WRONGCMD"},
        {Answer::ErrorStatus, "ERRSTATUS"}, {Answer::Oversized, "OVERSIZED"},
        {Answer::Good, "GOOD"},
    };
    std::vector<std::unique_ptr<StandIn>> standIns;
    std::uint8_t n = 0x10;
    for (const auto& [answer, serial] : answers) {
        std::array<std::uint8_t, 6> mac = kMac;
        mac[5] = n++;
        standIns.push_back(std::make_unique<StandIn>(serial, mac, "192.168.7.20", "255.255.255.0", answer));
        ASSERT_TRUE(standIns.back()->Bound());
    }
    Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs);
    // The Good entry is the control: without it, a discovery that listed nothing at all would pass
    // too.
    for (const auto& [answer, serial] : answers)
        EXPECT_EQ(Listed(serial) != nullptr, answer == Answer::Good) << serial;
}

// --- the open camera's IP configuration and packet size -----------------------------------------

TEST_F(GigENetwork, PersistentIpAndConfigurationModeAreWrittenToTheCameraAndReadBack) {
    FakeCamera fake("127.0.0.2", "NET2");
    ASSERT_TRUE(fake.Start());
    CameraBase* camera = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    Corvane2Camera::IpSettings settings;
    Corvane2Camera::IpConfigurationMode mode{};
    // Before Open, both reading and writing the configuration are expected to report NotOpen.
    EXPECT_EQ(Corvane2Camera::GetCurrentIp(camera, &settings), CameraStatus::NotOpen);
    EXPECT_EQ(Corvane2Camera::SetPersistentIp(camera, "127.0.0.50", "255.0.0.0", ""), CameraStatus::NotOpen);
    ASSERT_EQ(camera->Open(), CameraStatus::Ok);

    ASSERT_EQ(Corvane2Camera::GetCurrentIp(camera, &settings), CameraStatus::Ok);
    EXPECT_STREQ(settings.address, "127.0.0.2");

    ASSERT_EQ(Corvane2Camera::SetPersistentIp(camera, "127.0.0.50", "255.255.0.0", "127.0.0.1"), CameraStatus::Ok);
    ASSERT_EQ(Corvane2Camera::GetPersistentIp(camera, &settings), CameraStatus::Ok);
    EXPECT_STREQ(settings.address, "127.0.0.50");
    EXPECT_STREQ(settings.mask, "255.255.0.0");
    EXPECT_STREQ(settings.gateway, "127.0.0.1");
    EXPECT_EQ(Corvane2Camera::SetPersistentIp(camera, "127.0.0.50", "255.0.255.0", ""), CameraStatus::OutOfRange);

    using M = Corvane2Camera::IpConfigurationMode;
    // PersistentIp comes last on purpose: the mode left behind is the one that the register checks
    // after Close expect.
    for (M wanted : {M::Dhcp, M::Lla, M::PersistentIp}) {
        ASSERT_EQ(Corvane2Camera::SetIpConfigurationMode(camera, wanted), CameraStatus::Ok);
        ASSERT_EQ(Corvane2Camera::GetIpConfigurationMode(camera, &mode), CameraStatus::Ok);
        EXPECT_EQ(mode, wanted);
    }
    // Both are values of the mode type but cannot be chosen as a configuration, so setting them is
    // refused.
    EXPECT_EQ(Corvane2Camera::SetIpConfigurationMode(camera, M::ForceIp), CameraStatus::OutOfRange);
    EXPECT_EQ(Corvane2Camera::SetIpConfigurationMode(camera, M::None), CameraStatus::OutOfRange);
    camera->Close();
    // Read back from outside this process: the camera's own registers.
    EXPECT_EQ(Corvane2Test::ReadWithArvTool("127.0.0.2", "ArvGevPersistentIPAddress"),
              std::to_string(Ip("127.0.0.50")));
    EXPECT_EQ(Corvane2Test::ReadWithArvTool("127.0.0.2", "ArvGevCurrentIPConfigurationPersistentIP"), "true");
    EXPECT_EQ(Corvane2Test::ReadWithArvTool("127.0.0.2", "ArvGevCurrentIPConfigurationDHCP"), "false");

    Corvane2Camera::ListSimulatedCameras();
    EXPECT_EQ(Corvane2Camera::GetCurrentIp(Corvane2Camera::CameraAt(Corvane2Camera::CameraCount() - 1), &settings),
              CameraStatus::NotSupported);
}

TEST_F(GigENetwork, OpenChoosesAPacketSizeAndTheStatisticsTellIt) {
    FakeCamera fake("127.0.0.2", "PACKET2");
    ASSERT_TRUE(fake.Start());
    CameraBase* camera = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Corvane2Camera::GetFrameStatistics(camera).packetSize, 0u) << "before Open";
    ASSERT_EQ(camera->Open(), CameraStatus::Ok);
    // Saved while the camera is open, then compared after Close with the camera's own register, so
    // the statistics must report the size that was really written.
    const std::uint32_t chosen = Corvane2Camera::GetFrameStatistics(camera).packetSize;
    camera->Close();
    EXPECT_GT(chosen, 0u);
    EXPECT_EQ(Corvane2Test::ReadWithArvTool("127.0.0.2", "ArvGevSCPSPacketSize"), std::to_string(chosen));
}

} // namespace
