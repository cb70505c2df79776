// The one camera list behind Cameras.h and the C entry points, shared by simulated and real
// cameras.
#pragma once

#include <Corvane2/CameraBase.h>

#include <cstddef>
#include <functional>

namespace Corvane2Camera::detail {

/// Appends `camera` unless a listed camera has the same identifier; returns the listed object
/// (the new one, or the one already there, in which case `camera` was not taken and the caller
/// still owns it).
Corvane2::CameraBase* AddToList(Corvane2::CameraBase* camera);
/// The listed camera with this identifier, or null.
Corvane2::CameraBase* FindInList(const Corvane2::ZVTGuid& guid);

} // namespace Corvane2Camera::detail
