// The camera library stand-in: simulated cameras of both kinds, made in this module.
//
// Native callers list the simulated cameras and use them through CameraBase. Managed code drives
// the same objects through the C entry points below (P/Invoke), given the address that the GUI
// library passed to ManagedCameraBase.SetCamera: the camera's Camera view (kind 0) or its
// GigECamera view (kind 1).
#pragma once

#include <Corvane2/CameraBase.h>

#include <cstddef>
#include <cstdint>

#define CORVANE2CAMERA_API __attribute__((visibility("default")))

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

// C entry points for managed code, over the camera list of Cameras.h (real cameras, and the
// simulated ones once listed). `kind` is 0 when `view` is a Corvane2::Camera*, 1 when it is a
// Corvane2::GigECamera*; a null view or unknown kind makes every call fail (status 5, empty
// texts, zeros). Text functions copy at most capacity-1 bytes plus a zero and return the full
// length. Status results use the numeric values of Corvane2::CameraStatus.
extern "C" {
/// CameraCount().
CORVANE2CAMERA_API std::uint32_t Corvane2Camera_Count(void);
/// ListSimulatedCameras().
CORVANE2CAMERA_API void Corvane2Camera_ListSimulated(void);
/// DiscoverCameras(timeoutMs): waits at most timeoutMs; returns the number of listed cameras.
CORVANE2CAMERA_API std::uint32_t Corvane2Camera_Discover(std::uint32_t timeoutMs);
/// Kind (0 or 1) and view pointer of listed camera `index`; returns 0 on success.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_At(std::uint32_t index, std::int32_t* pKind, void** pView);

CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetModelName(std::int32_t kind, void* view, char* buffer,
                                                            std::int32_t capacity);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetSerialNumber(std::int32_t kind, void* view, char* buffer,
                                                               std::int32_t capacity);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetVendorName(std::int32_t kind, void* view, char* buffer,
                                                             std::int32_t capacity);
/// CameraProtocol, CameraAddress and GainUnit of Cameras.h.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetProtocol(std::int32_t kind, void* view, char* buffer,
                                                           std::int32_t capacity);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetAddress(std::int32_t kind, void* view, char* buffer,
                                                          std::int32_t capacity);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetGainUnit(std::int32_t kind, void* view, char* buffer,
                                                           std::int32_t capacity);
/// Writes the four identifier words into words[0..3]; returns a status.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetGuid(std::int32_t kind, void* view, std::uint32_t* words);

CORVANE2CAMERA_API std::int32_t Corvane2Camera_Open(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_Close(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_IsOpen(std::int32_t kind, void* view);

CORVANE2CAMERA_API double Corvane2Camera_GetExposureTime(std::int32_t kind, void* view);
CORVANE2CAMERA_API double Corvane2Camera_GetExposureTimeMin(std::int32_t kind, void* view);
CORVANE2CAMERA_API double Corvane2Camera_GetExposureTimeMax(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetExposureTime(std::int32_t kind, void* view, double microseconds);
CORVANE2CAMERA_API double Corvane2Camera_GetGain(std::int32_t kind, void* view);
CORVANE2CAMERA_API double Corvane2Camera_GetGainMin(std::int32_t kind, void* view);
CORVANE2CAMERA_API double Corvane2Camera_GetGainMax(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetGain(std::int32_t kind, void* view, double decibels);

CORVANE2CAMERA_API std::int32_t Corvane2Camera_StartAcquisition(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_StopAcquisition(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_IsAcquiring(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::uint32_t Corvane2Camera_GetWidth(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::uint32_t Corvane2Camera_GetHeight(std::int32_t kind, void* view);
/// Copies the newest Mono8 frame (width*height bytes) into buffer; returns a status.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GrabFrame(std::int32_t kind, void* view, void* buffer,
                                                         std::int32_t bufferSize, std::uint32_t timeoutMs);
CORVANE2CAMERA_API std::uint64_t Corvane2Camera_GetFrameCount(std::int32_t kind, void* view);
/// Copies the newest frame in the camera's pixel format (GetPayloadSize bytes); returns a status.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GrabRawFrame(std::int32_t kind, void* view, void* buffer,
                                                            std::int32_t bufferSize, std::uint32_t timeoutMs);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetPayloadSize(std::int32_t kind, void* view);
/// The Corvane2::PixelFormat value; -1 without a camera.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetPixelFormat(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetPixelFormat(std::int32_t kind, void* view, std::int32_t format);
CORVANE2CAMERA_API double Corvane2Camera_GetFrameRate(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetFrameRate(std::int32_t kind, void* view, double framesPerSecond);
/// 1 when on, 0 when off.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetAutoExposure(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetAutoExposure(std::int32_t kind, void* view, std::int32_t enabled);
/// Writes 1 or 0 to *enabled; returns a status (NotSupported without auto gain).
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetAutoGain(std::int32_t kind, void* view, std::int32_t* enabled);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetAutoGain(std::int32_t kind, void* view, std::int32_t enabled);
/// Writes completed, incomplete and lost frame counts to counts[0..2]; returns a status.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetFrameStatistics(std::int32_t kind, void* view, std::uint64_t* counts);
/// 1 when control of the open camera was lost (IsControlLost), else 0.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_IsControlLost(std::int32_t kind, void* view);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetLastStatus(std::int32_t kind, void* view);
}
