// The simulated cameras: cameras of both kinds (and of neither), made in this module, with fixed
// identities. Native callers use them through CameraBase; ListSimulatedCameras (Cameras.h) puts
// them into the camera list, and managed code reaches them through CInterface.h.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/Export.h>

#include <cstddef>
#include <cstdint>

namespace Corvane2Camera {

/// Number of simulated cameras; fixed for the life of the process.
CORVANE2CAMERA_API std::size_t SimulatedCameraCount();
/// Simulated camera `index` (< SimulatedCameraCount()); owned by this library, lives until exit.
/// Cameras are listed in a stable order with stable identifiers; both kinds occur.
CORVANE2CAMERA_API Corvane2::CameraBase* SimulatedCamera(std::size_t index);
/// The camera whose identifier equals guid, or null.
CORVANE2CAMERA_API Corvane2::CameraBase* FindSimulatedCamera(const Corvane2::ZVTGuid& guid);

/// A CameraBase that is neither a Camera nor a GigECamera (for tests of the kind dispatch).
/// Made with new in this module; release it with DestroyOtherKindCamera.
CORVANE2CAMERA_API Corvane2::CameraBase* CreateOtherKindCamera();
CORVANE2CAMERA_API void DestroyOtherKindCamera(Corvane2::CameraBase* camera);

} // namespace Corvane2Camera
