// The C interface's camera handle and the camera behind it.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/CInterface.h>

namespace Corvane2Camera::detail {

inline Corvane2::CameraBase* FromHandle(Corvane2Camera_Handle handle)
{
    return reinterpret_cast<Corvane2::CameraBase*>(handle);
}

inline Corvane2Camera_Handle ToHandle(Corvane2::CameraBase* camera)
{
    return reinterpret_cast<Corvane2Camera_Handle>(camera);
}

} // namespace Corvane2Camera::detail
