// The control-channel privilege query: a GVCP READREG packet of this library's own.
#include "GigEPrivilege.h"

#include "GigENetworkPrivate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace Corvane2Camera::detail {
namespace {

constexpr std::uint16_t kReadRegisterCommand = 0x0080;
constexpr std::uint16_t kReadRegisterAck = 0x0081;
// Control-channel privilege bits (bit 31 and 30 in the standard's numbering, most significant
// bit 0): exclusive access and control access.
constexpr std::uint32_t kExclusiveAccess = 0x1;
constexpr std::uint32_t kControlAccess = 0x2;

constexpr int kAttempts = 3;
constexpr int kAttemptTimeoutMs = 200;

} // namespace

ControlPrivilege QueryControlPrivilege(const std::string& address)
{
    sockaddr_in camera{};
    camera.sin_family = AF_INET;
    camera.sin_port = htons(kGvcpPort);
    if (inet_pton(AF_INET, address.c_str(), &camera.sin_addr) != 1)
        return ControlPrivilege::NoAnswer;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ControlPrivilege::NoAnswer;
    // Connected: the packet goes to the camera alone, and only its answers are received.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&camera), sizeof camera) != 0) {
        ::close(fd);
        return ControlPrivilege::NoAnswer;
    }

    ControlPrivilege result = ControlPrivilege::NoAnswer;
    for (int attempt = 0; attempt < kAttempts && result == ControlPrivilege::NoAnswer; ++attempt) {
        const std::uint16_t id = NextRequestId();
        std::uint8_t request[kGvcpHeaderSize + 4] = {};
        request[0] = kGvcpKey;
        request[1] = kFlagAcknowledge;
        Write16(request + 2, kReadRegisterCommand);
        Write16(request + 4, 4); // one register address
        Write16(request + 6, id);
        const auto reg = static_cast<std::uint32_t>(kControlPrivilegeRegister);
        Write16(request + 8, static_cast<std::uint16_t>(reg >> 16));
        Write16(request + 10, static_cast<std::uint16_t>(reg));
        if (::send(fd, request, sizeof request, 0) != static_cast<ssize_t>(sizeof request))
            break;

        pollfd wait{fd, POLLIN, 0};
        while (::poll(&wait, 1, kAttemptTimeoutMs) == 1) {
            std::uint8_t answer[576]; // the largest GVCP packet
            const ssize_t received = ::recv(fd, answer, sizeof answer, 0);
            if (received < 0)
                break; // e.g. the port is closed: nothing listens there
            const auto size = static_cast<std::size_t>(received);
            if (size < kGvcpHeaderSize + 4)
                continue;
            const std::uint16_t status = Read16(answer);
            const std::uint16_t length = Read16(answer + 4);
            if (Read16(answer + 2) != kReadRegisterAck || Read16(answer + 6) != id)
                continue; // an answer to another (earlier) request
            if (status != 0 || length < 4 || kGvcpHeaderSize + length > size)
                break; // refused, or shorter than it says
            const std::uint32_t privilege = Read32(answer + kGvcpHeaderSize);
            result = (privilege & (kExclusiveAccess | kControlAccess)) != 0 ? ControlPrivilege::HeldByAnApplication
                                                                            : ControlPrivilege::Free;
            break;
        }
    }
    ::close(fd);
    return result;
}

} // namespace Corvane2Camera::detail
