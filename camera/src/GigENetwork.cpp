// GigE Vision transport: the unicast connection to one camera by address.
#include "GigENetworkPrivate.h"

#include <arv.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Corvane2Camera::detail {

// The local address through which this machine reaches `address`: connecting a UDP socket
// only asks the routing table and sends nothing.
static GInetAddress* LocalAddressFor(const std::string& address)
{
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

ArvDevice* OpenGigEDevice(const std::string& address, GError** error)
{
    GInetAddress* local = LocalAddressFor(address);
    GInetAddress* remote = g_inet_address_new_from_string(address.c_str());
    ArvDevice* device = nullptr;
    if (local != nullptr && remote != nullptr)
        device = arv_gv_device_new(local, remote, error);
    if (local != nullptr)
        g_object_unref(local);
    if (remote != nullptr)
        g_object_unref(remote);
    return device;
}

} // namespace Corvane2Camera::detail
