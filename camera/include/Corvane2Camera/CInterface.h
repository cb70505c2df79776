// The camera library's C interface, through which managed code (P/Invoke) drives the listed
// cameras, real and simulated.
#pragma once

#include <Corvane2Camera/Export.h>

#include <cstdint>

// C entry points for managed code, over the camera list of Cameras.h (real cameras, and the
// simulated ones once listed). `kind` is 0 when `view` is a Corvane2::Camera*, 1 when it is a
// Corvane2::GigECamera*; a null view or unknown kind makes every call fail (status 5, empty
// texts, zeros). Text functions copy at most capacity-1 bytes plus a zero and return the full
// length. Status results use the numeric values of Corvane2::CameraStatus.
extern "C" {
/// A camera as the C interface sees it: opaque, valid for the life of the process (listed cameras
/// are never destroyed).
typedef struct Corvane2Camera_Camera* Corvane2Camera_Handle;

/// The handle of the camera behind the Camera view (kind 0) or GigECamera view (kind 1) that the
/// GUI library hands to managed code; null for a null view or an unknown kind.
CORVANE2CAMERA_API Corvane2Camera_Handle Corvane2Camera_HandleOf(std::int32_t kind, void* view);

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

// --- camera availability ---
/// Writes the camera's Corvane2Camera::CameraAvailability (0 Available, 1 InUseElsewhere,
/// 2 Unreachable) to *availability; returns a status (NotSupported for a null handle,
/// BufferTooSmall for a null pointer). Asks a GigE Vision camera this process has not open, so it
/// may take up to about 0.6 s for a camera that does not answer.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetAvailability(Corvane2Camera_Handle handle,
                                                                std::int32_t* availability);
}
