// What the camera library's own tests may switch on and applications never see: declared only in
// this private header, so no public header offers it.
#pragma once

#include <Corvane2Camera/Export.h>

namespace Corvane2Camera::detail {

/// Enables Aravis's in-process Fake interface and lists its device ("Fake_1") at the next
/// discovery as a non-GigE camera (Corvane2::Camera), opened by device id like a USB3 Vision
/// camera: the tests' way through that path on a machine without a USB3 Vision camera.
CORVANE2CAMERA_API void ListAravisFakeInterfaceForTests();

} // namespace Corvane2Camera::detail
