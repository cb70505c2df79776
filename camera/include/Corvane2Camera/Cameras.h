// The camera list: every camera this library can hand out, real and simulated, in one list.
//
// Real cameras are GenICam cameras reached through their transport: GigE Vision devices are
// Corvane2::GigECamera objects, USB3 Vision devices Corvane2::Camera objects. They enter the list
// through DiscoverCameras (a broadcast on every network interface, and a scan of the USB bus) or
// AddGigECamera (one camera by address, unicast only). The simulated cameras of
// SimulatedCameras.h enter the list only after ListSimulatedCameras().
//
// The list only grows. Every camera object lives until the process exits and stays the same object
// when it is found again, so callers may keep raw pointers. Every function here may be called from
// any thread.
//
//     Corvane2Camera::DiscoverCameras(1500);
//     for (std::size_t i = 0; i < Corvane2Camera::CameraCount(); ++i)
//         std::printf("%s %s\n", Corvane2Camera::CameraAt(i)->GetModelName(),
//                     Corvane2Camera::CameraAt(i)->GetSerialNumber());
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/Export.h>
#include <Corvane2Camera/SimulatedCameras.h>

#include <cstddef>
#include <cstdint>

namespace Corvane2Camera {

/// Looks for GenICam cameras on every network interface and USB bus and adds those found for the
/// first time to the end of the list. Waits at most timeoutMs for the search (a network search
/// takes about one second, a fixed wait of the transport); cameras that answer later are added
/// when they do. Calls made while a search runs wait for that search instead of starting another.
/// The cameras one search adds come in a fixed order: GigE Vision by address, then USB3 Vision by
/// serial number. Returns CameraCount().
CORVANE2CAMERA_API std::size_t DiscoverCameras(unsigned int timeoutMs);

/// The GigE Vision camera at ipv4Address (dotted decimal, e.g. "192.168.1.20"), reached by
/// unicast only: no discovery broadcast and no name lookup. Adds it to the list if it is not there
/// yet and returns it; returns the listed object when the camera is already listed. Null when the
/// text is not an IPv4 address or nothing answers there as a GigE Vision camera.
CORVANE2CAMERA_API Corvane2::CameraBase* AddGigECamera(const char* ipv4Address);

/// Adds the simulated cameras (SimulatedCameras.h) to the end of the list, once; later calls do
/// nothing. Without this call the list holds real cameras only.
CORVANE2CAMERA_API void ListSimulatedCameras();

/// Number of cameras in the list.
CORVANE2CAMERA_API std::size_t CameraCount();
/// Camera `index` (< CameraCount()), or null.
CORVANE2CAMERA_API Corvane2::CameraBase* CameraAt(std::size_t index);
/// The listed camera whose identifier equals guid, or null.
CORVANE2CAMERA_API Corvane2::CameraBase* FindCamera(const Corvane2::ZVTGuid& guid);

/// What a camera is, for people: "GigE Vision", "USB3 Vision" or "Simulated".
CORVANE2CAMERA_API const char* CameraProtocol(const Corvane2::CameraBase* camera);
/// The address of a GigE Vision camera ("127.0.0.2"); empty for other cameras.
CORVANE2CAMERA_API const char* CameraAddress(const Corvane2::CameraBase* camera);
/// The unit of GetGain/SetGain/GetGainMin/GetGainMax: "dB", or "raw" for a camera that offers its
/// gain only in its own raw units.
CORVANE2CAMERA_API const char* GainUnit(const Corvane2::CameraBase* camera);

/// True when the camera was open and control of it was lost (it stopped answering, or another
/// application took it over); false again after Close or Open.
CORVANE2CAMERA_API bool IsControlLost(const Corvane2::CameraBase* camera);

/// Whether this process can take a camera now.
enum class CameraAvailability : std::int32_t {
    Available = 0,      ///< free, or open in this process; also every simulated camera
    InUseElsewhere = 1, ///< a GigE Vision camera whose control another application holds
    Unreachable = 2,    ///< found by discovery outside every local subnet
};
/// Unreachable for a GigE Vision camera that discovery found outside every local subnet
/// (GigENetwork.h: UnreachableReason, ForceIp). Otherwise asks a GigE Vision camera that this
/// process has not open which application holds control of it (its control-channel privilege
/// register, read without taking control: one request, answered within a fraction of a second or
/// taken as no answer). Available for a null camera.
CORVANE2CAMERA_API CameraAvailability GetCameraAvailability(const Corvane2::CameraBase* camera);

/// Auto gain, where the camera offers it (GenICam GainAuto); NotSupported otherwise.
CORVANE2CAMERA_API Corvane2::CameraStatus GetAutoGain(const Corvane2::CameraBase* camera, bool* enabled);
CORVANE2CAMERA_API Corvane2::CameraStatus SetAutoGain(Corvane2::CameraBase* camera, bool enabled);

/// Frames of the camera's current or last acquisition that arrived incomplete (packets missing,
/// timed out, or smaller than the image format says) or were never delivered; GetFrameCount
/// counts complete frames only. Both counts restart at Open.
struct FrameStatistics {
    std::uint64_t completed = 0;
    std::uint64_t incomplete = 0;
    std::uint64_t lost = 0;
    /// The stream packet size (bytes) chosen at Open for a GigE Vision camera: the largest that
    /// reaches this machine where the camera can fire a test packet, else the camera's own; 0
    /// for other cameras.
    std::uint32_t packetSize = 0;
};
CORVANE2CAMERA_API FrameStatistics GetFrameStatistics(const Corvane2::CameraBase* camera);

} // namespace Corvane2Camera
