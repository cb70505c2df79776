// The identifier of a real camera, derived from what the camera says it is.
#pragma once

#include <Corvane2/CameraBase.h>

#include <string_view>

namespace Corvane2Camera::detail {

/// FNV-1a (128-bit) of protocol, vendor, model and serial number, each followed by one zero
/// byte; word 0 holds the hash's most significant 32 bits. The same camera gets the same
/// identifier in every process on every machine, whatever its address; two cameras differ
/// unless they agree in all four texts. docs/CAMERAS.md gives worked values.
Corvane2::ZVTGuid DeriveCameraGuid(std::string_view protocol, std::string_view vendor, std::string_view model,
                                   std::string_view serial);

} // namespace Corvane2Camera::detail
