// Corvane2Camera_GetAvailability: whether a camera can be opened now. Every camera answers
// Available here; the GigE checks (control held by another application, a camera outside every
// local subnet) decide the other answers.
#include <Corvane2Camera/CInterface.h>

#include "CameraHandle.h"

extern "C" std::int32_t Corvane2Camera_GetAvailability(Corvane2Camera_Handle camera, std::int32_t* availability)
{
    constexpr std::int32_t kAvailable = 0;
    if (availability != nullptr)
        *availability = kAvailable;
    if (Corvane2Camera::detail::FromHandle(camera) == nullptr)
        return static_cast<std::int32_t>(Corvane2::CameraStatus::NotSupported);
    return static_cast<std::int32_t>(Corvane2::CameraStatus::Ok);
}
