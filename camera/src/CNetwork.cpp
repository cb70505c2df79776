// C entry points of the GigE network set-up and of a camera's availability, over GigENetwork.h and
// Cameras.h.
#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>
#include <Corvane2Camera/GigENetwork.h>

#include "CameraHandle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

using Corvane2::CameraStatus;
using Corvane2Camera::detail::FromHandle;

constexpr std::int32_t kNotSupported = static_cast<std::int32_t>(CameraStatus::NotSupported);

std::int32_t Status(CameraStatus status) { return static_cast<std::int32_t>(status); }

std::int32_t CopyText(const char* text, char* buffer, std::int32_t capacity, std::int32_t* length)
{
    const std::size_t size = std::strlen(text);
    if (length != nullptr)
        *length = static_cast<std::int32_t>(size);
    if (buffer == nullptr || capacity <= 0)
        return Status(size == 0 && buffer == nullptr ? CameraStatus::Ok : CameraStatus::BufferTooSmall);
    const std::size_t copied = std::min(size, static_cast<std::size_t>(capacity) - 1);
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return Status(copied == size ? CameraStatus::Ok : CameraStatus::BufferTooSmall);
}

using TextQuery = const char* (*)(const Corvane2::CameraBase*);

std::int32_t Text(Corvane2Camera_Handle handle, TextQuery query, char* buffer, std::int32_t capacity,
                  std::int32_t* length)
{
    if (length != nullptr)
        *length = 0;
    const Corvane2::CameraBase* camera = FromHandle(handle);
    return camera != nullptr ? CopyText(query(camera), buffer, capacity, length) : kNotSupported;
}

using IpQuery = CameraStatus (*)(const Corvane2::CameraBase*, Corvane2Camera::IpSettings*);

std::int32_t Ip(Corvane2Camera_Handle handle, IpQuery query, char* address, char* mask, char* gateway,
                std::int32_t capacity)
{
    for (char* out : {address, mask, gateway})
        if (out != nullptr && capacity > 0)
            out[0] = '\0';
    const Corvane2::CameraBase* camera = FromHandle(handle);
    if (camera == nullptr)
        return kNotSupported;
    if (address == nullptr || mask == nullptr || gateway == nullptr ||
        capacity < static_cast<std::int32_t>(sizeof Corvane2Camera::IpSettings{}.address))
        return Status(CameraStatus::BufferTooSmall);
    Corvane2Camera::IpSettings settings;
    const CameraStatus status = query(camera, &settings);
    std::snprintf(address, static_cast<std::size_t>(capacity), "%s", settings.address);
    std::snprintf(mask, static_cast<std::size_t>(capacity), "%s", settings.mask);
    std::snprintf(gateway, static_cast<std::size_t>(capacity), "%s", settings.gateway);
    return Status(status);
}

} // namespace

extern "C" {

std::int32_t Corvane2Camera_ForceIp(Corvane2Camera_Handle handle, const char* ip, const char* mask,
                                    const char* gateway)
{
    Corvane2::CameraBase* camera = FromHandle(handle);
    return camera != nullptr ? Status(Corvane2Camera::ForceIp(camera, ip, mask, gateway)) : kNotSupported;
}

std::int32_t Corvane2Camera_GetSubnetMask(Corvane2Camera_Handle handle, char* buffer, std::int32_t capacity,
                                          std::int32_t* length)
{
    return Text(handle, Corvane2Camera::CameraSubnetMask, buffer, capacity, length);
}

std::int32_t Corvane2Camera_GetMacAddress(Corvane2Camera_Handle handle, char* buffer, std::int32_t capacity,
                                          std::int32_t* length)
{
    return Text(handle, Corvane2Camera::CameraMacAddress, buffer, capacity, length);
}

std::int32_t Corvane2Camera_GetUnreachableReason(Corvane2Camera_Handle handle, char* buffer, std::int32_t capacity,
                                                 std::int32_t* length)
{
    return Text(handle, Corvane2Camera::UnreachableReason, buffer, capacity, length);
}

std::int32_t Corvane2Camera_GetCurrentIp(Corvane2Camera_Handle handle, char* address, char* mask, char* gateway,
                                         std::int32_t capacity)
{
    return Ip(handle, Corvane2Camera::GetCurrentIp, address, mask, gateway, capacity);
}

std::int32_t Corvane2Camera_GetPersistentIp(Corvane2Camera_Handle handle, char* address, char* mask,
                                            char* gateway, std::int32_t capacity)
{
    return Ip(handle, Corvane2Camera::GetPersistentIp, address, mask, gateway, capacity);
}

std::int32_t Corvane2Camera_SetPersistentIp(Corvane2Camera_Handle handle, const char* ip, const char* mask,
                                            const char* gateway)
{
    Corvane2::CameraBase* camera = FromHandle(handle);
    return camera != nullptr ? Status(Corvane2Camera::SetPersistentIp(camera, ip, mask, gateway)) : kNotSupported;
}

std::int32_t Corvane2Camera_GetIpConfigurationMode(Corvane2Camera_Handle handle, std::int32_t* mode)
{
    if (mode != nullptr)
        *mode = 0;
    const Corvane2::CameraBase* camera = FromHandle(handle);
    if (camera == nullptr || mode == nullptr)
        return kNotSupported;
    Corvane2Camera::IpConfigurationMode value{};
    const CameraStatus status = Corvane2Camera::GetIpConfigurationMode(camera, &value);
    *mode = static_cast<std::int32_t>(value);
    return Status(status);
}

std::int32_t Corvane2Camera_SetIpConfigurationMode(Corvane2Camera_Handle handle, std::int32_t mode)
{
    Corvane2::CameraBase* camera = FromHandle(handle);
    if (camera == nullptr)
        return kNotSupported;
    return Status(Corvane2Camera::SetIpConfigurationMode(camera, static_cast<Corvane2Camera::IpConfigurationMode>(mode)));
}

std::int32_t Corvane2Camera_GetPacketSize(Corvane2Camera_Handle handle, std::uint32_t* size)
{
    if (size != nullptr)
        *size = 0;
    const Corvane2::CameraBase* camera = FromHandle(handle);
    if (camera == nullptr || size == nullptr)
        return kNotSupported;
    *size = Corvane2Camera::GetFrameStatistics(camera).packetSize;
    return Status(CameraStatus::Ok);
}

} // extern "C"
