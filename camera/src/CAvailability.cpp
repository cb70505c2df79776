// C entry point for camera availability (Cameras.h GetCameraAvailability).
#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>

#include "CameraHandle.h"

extern "C" {

// Answers one camera's availability as an int32 through the output pointer; a handle that yields
// no camera is NotSupported, and that check comes before BufferTooSmall for a null output pointer.
std::int32_t Corvane2Camera_GetAvailability(Corvane2Camera_Handle handle, std::int32_t* availability)
{
    // Preset so that a failed call leaves a defined value.
    if (availability != nullptr)
        *availability = static_cast<std::int32_t>(Corvane2Camera::CameraAvailability::Available);
    const Corvane2::CameraBase* camera = Corvane2Camera::detail::FromHandle(handle);
    if (camera == nullptr)
        return static_cast<std::int32_t>(Corvane2::CameraStatus::NotSupported);
    if (availability == nullptr)
        return static_cast<std::int32_t>(Corvane2::CameraStatus::BufferTooSmall);
    *availability = static_cast<std::int32_t>(Corvane2Camera::GetCameraAvailability(camera));
    return static_cast<std::int32_t>(Corvane2::CameraStatus::Ok);
}

} // extern "C"
