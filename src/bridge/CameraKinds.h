// The camera-kind test: which of the camera library's two kinds a CameraBase is. The objects are
// made in the camera library's module; the test goes by the classes' qualified names through the
// run-time type information, which holds across module boundaries.
#pragma once

#include <Corvane2/CameraBase.h>

namespace Corvane2_ILBridge {

/// pCamera's GigECamera view, or null (for null and for every object that is no GigECamera).
Corvane2::GigECamera* AsGigECamera(Corvane2::CameraBase* pCamera);
/// pCamera's Camera view, or null (for null and for every object that is no Camera).
Corvane2::Camera* AsCamera(Corvane2::CameraBase* pCamera);

} // namespace Corvane2_ILBridge
