// The simulated cameras: concrete classes of both kinds (and of neither), made in this module, and
// the fixed list of cameras that this library provides.
#include <Corvane2Camera/SimulatedCameras.h>

#include "CameraEngine.h"

#include <array>
#include <cstring>

namespace Corvane2Camera::detail {
namespace {

// The listed cameras, in list order (the kinds alternate: even indices are Cameras, odd ones
// GigECameras), followed by the model of the camera of neither kind. Every identifier word is
// distinct, so a swapped or misplaced word shows.
constexpr std::size_t kListedCount = 6;
constexpr std::uint32_t kOtherKindModel = kListedCount;
// One camera a row.
// clang-format off
constexpr std::array<CameraModel, kListedCount + 1> kModels{{
    {"C2-U3-1200M", "C2U3-210001", "1.7.4", {{0xC2A10001, 0x3F5D1200, 0x7E3B0A01, 0x91D4E001}},
     1280, 960, 60.0, 10.0, 1000000.0, 24.0},
    {"C2-GE-5000C", "C2GE-220001", "3.2.1", {{0xC2A10102, 0x3F5D5000, 0x7E3B0B02, 0x91D4E102}},
     2592, 1944, 14.0, 20.0, 2000000.0, 18.0},
    {"C2-U3-0300M", "C2U3-210002", "1.7.4", {{0xC2A10203, 0x3F5D0300, 0x7E3B0C03, 0x91D4E203}},
     640, 480, 120.0, 5.0, 500000.0, 30.0},
    {"C2-GE-2000M", "C2GE-220002", "3.2.1", {{0xC2A10304, 0x3F5D2000, 0x7E3B0D04, 0x91D4E304}},
     1920, 1080, 30.0, 20.0, 2000000.0, 18.0},
    {"C2-U3-5000C", "C2U3-210003", "1.8.0", {{0xC2A10405, 0x3F5D5001, 0x7E3B0E05, 0x91D4E405}},
     2592, 1944, 30.0, 10.0, 1000000.0, 24.0},
    {"C2-GE-1200M", "C2GE-220003", "3.3.0", {{0xC2A10506, 0x3F5D1201, 0x7E3B0F06, 0x91D4E506}},
     1280, 960, 50.0, 20.0, 2000000.0, 18.0},
    // Neither kind: not listed, made on request for tests of the kind dispatch.
    {"C2-XX-0300M", "C2XX-000001", "0.9.0", {{0xC2A1FF07, 0x3F5DFF00, 0x7E3BFF07, 0x91D4FF07}},
     640, 480, 60.0, 10.0, 1000000.0, 24.0},
}};
// clang-format on

/// A simulated camera whose camera kind is `Kind` (Corvane2::Camera, Corvane2::GigECamera, or
/// CameraBase itself for a camera of neither kind). The CameraBase data word holds the camera's
/// model index; everything else is the engine's, which holds the model.
template <class Kind>
using SimulatedCameraOf = CameraOf<Kind, CameraEngine>;

using UsbCamera = SimulatedCameraOf<Corvane2::Camera>;
using NetworkCamera = SimulatedCameraOf<Corvane2::GigECamera>;
using OtherKindCamera = SimulatedCameraOf<Corvane2::CameraBase>;

struct CameraList {
    CameraList()
    {
        for (std::uint32_t i = 0; i < kListedCount; ++i) {
            if (i % 2 == 0)
                cameras[i] = new UsbCamera(i, kModels[i]);
            else
                cameras[i] = new NetworkCamera(i, kModels[i]);
        }
    }
    std::array<Corvane2::CameraBase*, kListedCount> cameras{};
};

// Made on first use and never destroyed: native and managed threads may still use a camera while
// the process exits, after static objects would have been destroyed.
const CameraList& Cameras()
{
    static const CameraList* const list = new CameraList;
    return *list;
}

} // namespace
} // namespace Corvane2Camera::detail

namespace Corvane2Camera {

std::size_t SimulatedCameraCount()
{
    return detail::kListedCount;
}

Corvane2::CameraBase* SimulatedCamera(std::size_t index)
{
    if (index >= detail::kListedCount)
        return nullptr;
    return detail::Cameras().cameras[index];
}

Corvane2::CameraBase* FindSimulatedCamera(const Corvane2::ZVTGuid& guid)
{
    for (Corvane2::CameraBase* camera : detail::Cameras().cameras) {
        const Corvane2::ZVTGuid own = camera->GetGuid();
        if (std::memcmp(own.value, guid.value, sizeof own.value) == 0)
            return camera;
    }
    return nullptr;
}

Corvane2::CameraBase* CreateOtherKindCamera()
{
    return new detail::OtherKindCamera(detail::kOtherKindModel, detail::kModels[detail::kOtherKindModel]);
}

void DestroyOtherKindCamera(Corvane2::CameraBase* camera)
{
    // Only what CreateOtherKindCamera made is released; a listed camera must outlive the process.
    if (dynamic_cast<detail::OtherKindCamera*>(camera) != nullptr)
        delete camera;
}

} // namespace Corvane2Camera
