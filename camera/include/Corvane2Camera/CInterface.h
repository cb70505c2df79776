// The camera library's C interface, through which managed code (P/Invoke) drives the listed
// cameras, real and simulated.
//
// A camera is an opaque handle: Corvane2Camera_HandleOf turns the Camera or GigECamera view that
// the GUI library hands to managed code into one, Corvane2Camera_At gives the handle of a listed
// camera. Every camera entry point takes the handle first and returns a status (the numeric
// values of Corvane2::CameraStatus); what it reads it writes through a pointer, so that each
// caller gets the status of its own call. A null handle makes every call answer NotSupported (5)
// with zeros and empty texts written.
//
// Text: `char* buffer, int32_t capacity, int32_t* length`. At most capacity-1 bytes and a
// terminating zero are copied (nothing for capacity <= 0 or a null buffer); *length receives the
// text's full length. The status is Ok when the whole text fitted, BufferTooSmall when it was cut.
// Truth values are int32_t 1 or 0; pixel formats and trigger sources their enumerations' values.
// docs/CAMERAS.md lists the entry points with what each status means.
#pragma once

#include <Corvane2Camera/Export.h>

#include <cstdint>

// The camera operations, one row each; the C entry points below, the library's camera classes
// and its camera backends are all generated from this list. A row names its shape, its origin
// (BASE: an operation of Corvane2::CameraBase; EXTRA: one that only this library's cameras have,
// see Cameras.h), the C++ operation, the C entry point's name without the Corvane2Camera_ prefix,
// and the value's C++ and C types.
//   TEXT      const char* Name() const            -> (handle, char* buffer, int32_t capacity, int32_t* length)
//   STATE     T Name() const; cannot fail         -> (handle, C* value)
//   QUERY     T Name() const; can fail            -> (handle, C* value)
//   QUERY_AT  T Name(A index) const; can fail     -> (handle, CA index, C* value)
//   SET       CameraStatus Name(T value)          -> (handle, C value)
//   SET2      CameraStatus Name(T1 a, T2 b)       -> (handle, C1 a, C2 b)
//   ACTION    CameraStatus Name()                 -> (handle)
//   GRAB      CameraStatus Name(void*, std::size_t, std::uint32_t) -> (handle, void* buffer, int32_t size, uint32_t timeoutMs)
//   LAST      CameraStatus Name() const; C++ only (no entry point)
// clang-format off
#define CORVANE2CAMERA_OPERATIONS(TEXT, STATE, QUERY, QUERY_AT, SET, SET2, ACTION, GRAB, LAST)                         \
    /* identity */                                                                                                     \
    TEXT(BASE, GetModelName, GetModelName)                                                                             \
    TEXT(BASE, GetVendorName, GetVendorName)                                                                           \
    TEXT(BASE, GetSerialNumber, GetSerialNumber)                                                                       \
    TEXT(BASE, GetFirmwareVersion, GetFirmwareVersion)                                                                 \
    STATE(BASE, GetGuid, GetGuid, Corvane2::ZVTGuid, Corvane2Camera_Guid)                                              \
    TEXT(BASE, GetUserDefinedName, GetUserDefinedName)                                                                 \
    SET(BASE, SetUserDefinedName, SetUserDefinedName, const char*, const char*)                                        \
    TEXT(EXTRA, CameraProtocol, GetProtocol)                                                                           \
    TEXT(EXTRA, Address, GetAddress)                                                                                   \
    /* connection */                                                                                                   \
    ACTION(BASE, Open, Open)                                                                                           \
    ACTION(BASE, Close, Close)                                                                                         \
    STATE(BASE, IsOpen, IsOpen, bool, std::int32_t)                                                                    \
    ACTION(BASE, Reset, Reset)                                                                                         \
    STATE(EXTRA, IsControlLost, IsControlLost, bool, std::int32_t)                                                     \
    /* acquisition */                                                                                                  \
    ACTION(BASE, StartAcquisition, StartAcquisition)                                                                   \
    ACTION(BASE, StopAcquisition, StopAcquisition)                                                                     \
    STATE(BASE, IsAcquiring, IsAcquiring, bool, std::int32_t)                                                          \
    GRAB(BASE, GrabFrame, GrabRawFrame)                                                                                \
    STATE(BASE, GetFrameCount, GetFrameCount, std::uint64_t, std::uint64_t)                                            \
    STATE(EXTRA, GetFrameStatistics, GetFrameStatistics, Corvane2Camera::FrameStatistics, Corvane2Camera_FrameStatistics) \
    QUERY(BASE, GetPayloadSize, GetPayloadSize, std::size_t, std::uint64_t)                                            \
    QUERY(BASE, GetFrameRate, GetFrameRate, double, double)                                                            \
    SET(BASE, SetFrameRate, SetFrameRate, double, double)                                                              \
    /* image format */                                                                                                 \
    QUERY(BASE, GetWidth, GetWidth, std::uint32_t, std::uint32_t)                                                      \
    SET(BASE, SetWidth, SetWidth, std::uint32_t, std::uint32_t)                                                        \
    QUERY(BASE, GetHeight, GetHeight, std::uint32_t, std::uint32_t)                                                    \
    SET(BASE, SetHeight, SetHeight, std::uint32_t, std::uint32_t)                                                      \
    QUERY(BASE, GetSensorWidth, GetSensorWidth, std::uint32_t, std::uint32_t)                                          \
    QUERY(BASE, GetSensorHeight, GetSensorHeight, std::uint32_t, std::uint32_t)                                        \
    QUERY(BASE, GetOffsetX, GetOffsetX, std::uint32_t, std::uint32_t)                                                  \
    SET(BASE, SetOffsetX, SetOffsetX, std::uint32_t, std::uint32_t)                                                    \
    QUERY(BASE, GetOffsetY, GetOffsetY, std::uint32_t, std::uint32_t)                                                  \
    SET(BASE, SetOffsetY, SetOffsetY, std::uint32_t, std::uint32_t)                                                    \
    QUERY(BASE, GetPixelFormat, GetPixelFormat, Corvane2::PixelFormat, std::int32_t)                                   \
    SET(BASE, SetPixelFormat, SetPixelFormat, Corvane2::PixelFormat, std::int32_t)                                     \
    /* exposure (microseconds) */                                                                                      \
    QUERY(BASE, GetExposureTime, GetExposureTime, double, double)                                                      \
    SET(BASE, SetExposureTime, SetExposureTime, double, double)                                                        \
    QUERY(BASE, GetExposureTimeMin, GetExposureTimeMin, double, double)                                                \
    QUERY(BASE, GetExposureTimeMax, GetExposureTimeMax, double, double)                                                \
    QUERY(BASE, GetAutoExposure, GetAutoExposure, bool, std::int32_t)                                                  \
    SET(BASE, SetAutoExposure, SetAutoExposure, bool, std::int32_t)                                                    \
    /* gain (GainUnit: decibels or the camera's raw units) */                                                          \
    QUERY(BASE, GetGain, GetGain, double, double)                                                                      \
    SET(BASE, SetGain, SetGain, double, double)                                                                        \
    QUERY(BASE, GetGainMin, GetGainMin, double, double)                                                                \
    QUERY(BASE, GetGainMax, GetGainMax, double, double)                                                                \
    TEXT(EXTRA, GainUnit, GetGainUnit)                                                                                 \
    QUERY(EXTRA, GetAutoGain, GetAutoGain, bool, std::int32_t)                                                         \
    SET(EXTRA, SetAutoGain, SetAutoGain, bool, std::int32_t)                                                           \
    /* trigger */                                                                                                      \
    QUERY(BASE, GetTriggerMode, GetTriggerMode, bool, std::int32_t)                                                    \
    SET(BASE, SetTriggerMode, SetTriggerMode, bool, std::int32_t)                                                      \
    QUERY(BASE, GetTriggerSource, GetTriggerSource, Corvane2::TriggerSource, std::int32_t)                             \
    SET(BASE, SetTriggerSource, SetTriggerSource, Corvane2::TriggerSource, std::int32_t)                               \
    ACTION(BASE, ExecuteSoftwareTrigger, ExecuteSoftwareTrigger)                                                       \
    /* digital I/O */                                                                                                  \
    QUERY(BASE, GetLineCount, GetLineCount, std::uint32_t, std::uint32_t)                                              \
    QUERY_AT(BASE, GetLineState, GetLineState, bool, std::int32_t, std::uint32_t, std::uint32_t)                       \
    SET2(BASE, SetOutputLine, SetOutputLine, std::uint32_t, std::uint32_t, bool, std::int32_t)                         \
    /* status */                                                                                                       \
    QUERY(BASE, GetTemperature, GetTemperature, double, double)                                                        \
    LAST(BASE, GetLastStatus)
// clang-format on

extern "C" {
/// A camera as the C interface sees it: opaque, valid for the life of the process (listed cameras
/// are never destroyed).
typedef struct Corvane2Camera_Camera* Corvane2Camera_Handle;

/// A camera identifier: Corvane2::ZVTGuid's four words, word 0 first.
typedef struct Corvane2Camera_Guid {
    std::uint32_t words[4];
} Corvane2Camera_Guid;

/// Corvane2Camera::FrameStatistics: complete, incomplete and lost frames since Open.
typedef struct Corvane2Camera_FrameStatistics {
    std::uint64_t completed;
    std::uint64_t incomplete;
    std::uint64_t lost;
} Corvane2Camera_FrameStatistics;

/// The handle of the camera behind the Camera view (kind 0) or GigECamera view (kind 1) that the
/// GUI library hands to managed code; null for a null view or an unknown kind.
CORVANE2CAMERA_API Corvane2Camera_Handle Corvane2Camera_HandleOf(std::int32_t kind, void* view);
/// The kind (0 Camera, 1 GigECamera) and view of a camera, as HandleOf takes them; NotSupported
/// (kind -1, view null) for a null handle or a camera of neither kind.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetView(Corvane2Camera_Handle camera, std::int32_t* kind, void** view);

/// CameraCount().
CORVANE2CAMERA_API std::uint32_t Corvane2Camera_Count(void);
/// ListSimulatedCameras().
CORVANE2CAMERA_API void Corvane2Camera_ListSimulated(void);
/// DiscoverCameras(timeoutMs): waits at most timeoutMs; returns the number of listed cameras.
CORVANE2CAMERA_API std::uint32_t Corvane2Camera_Discover(std::uint32_t timeoutMs);
/// The handle of listed camera `index`: Ok, or OutOfRange (and a null handle) past the end.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_At(std::uint32_t index, Corvane2Camera_Handle* camera);

/// Copies the newest frame into buffer if it is a Mono8 frame (width*height bytes): NotSupported
/// for every other pixel format. GrabRawFrame copies a frame of any format.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GrabFrame(Corvane2Camera_Handle camera, void* buffer,
                                                         std::int32_t bufferSize, std::uint32_t timeoutMs);

// The entry points of the operation list, e.g.
//   int32_t Corvane2Camera_GetModelName(Corvane2Camera_Handle, char* buffer, int32_t capacity, int32_t* length);
//   int32_t Corvane2Camera_GetExposureTime(Corvane2Camera_Handle, double* microseconds);
//   int32_t Corvane2Camera_SetExposureTime(Corvane2Camera_Handle, double microseconds);
//   int32_t Corvane2Camera_GetLineState(Corvane2Camera_Handle, uint32_t line, int32_t* high);
#define CORVANE2CAMERA_C_TEXT(origin, name, entry)                                                                     \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, char* buffer,                 \
                                                           std::int32_t capacity, std::int32_t* length);
#define CORVANE2CAMERA_C_VALUE(origin, name, entry, type, ctype)                                                       \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, ctype* value);
#define CORVANE2CAMERA_C_QUERY_AT(origin, name, entry, type, ctype, index, cindex)                                     \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, cindex at, ctype* value);
#define CORVANE2CAMERA_C_SET(origin, name, entry, type, ctype)                                                         \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, ctype value);
#define CORVANE2CAMERA_C_SET2(origin, name, entry, type1, ctype1, type2, ctype2)                                       \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, ctype1 first, ctype2 second);
#define CORVANE2CAMERA_C_ACTION(origin, name, entry)                                                                   \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera);
#define CORVANE2CAMERA_C_GRAB(origin, name, entry)                                                                     \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, void* buffer,                 \
                                                           std::int32_t bufferSize, std::uint32_t timeoutMs);
#define CORVANE2CAMERA_C_NONE(origin, name)
CORVANE2CAMERA_OPERATIONS(CORVANE2CAMERA_C_TEXT, CORVANE2CAMERA_C_VALUE, CORVANE2CAMERA_C_VALUE,
                          CORVANE2CAMERA_C_QUERY_AT, CORVANE2CAMERA_C_SET, CORVANE2CAMERA_C_SET2,
                          CORVANE2CAMERA_C_ACTION, CORVANE2CAMERA_C_GRAB, CORVANE2CAMERA_C_NONE)
#undef CORVANE2CAMERA_C_TEXT
#undef CORVANE2CAMERA_C_VALUE
#undef CORVANE2CAMERA_C_QUERY_AT
#undef CORVANE2CAMERA_C_SET
#undef CORVANE2CAMERA_C_SET2
#undef CORVANE2CAMERA_C_ACTION
#undef CORVANE2CAMERA_C_GRAB
#undef CORVANE2CAMERA_C_NONE

// --- GigE network set-up and availability (GigENetwork.h, Cameras.h) -----------------------------
// Handle first, status result (5 NotSupported for a null handle), outputs by pointer; texts as
// buffer+capacity, the full length written to *length.
/// GetCameraAvailability (Cameras.h): 0 Available, 1 InUseElsewhere, 2 Unreachable; BufferTooSmall
/// for a null pointer. Asks a GigE Vision camera this process has not open, so it may take up to
/// about 0.6 s for a camera that does not answer.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetAvailability(Corvane2Camera_Handle camera,
                                                               std::int32_t* availability);
/// ForceIp (gateway null or empty: none).
CORVANE2CAMERA_API std::int32_t Corvane2Camera_ForceIp(Corvane2Camera_Handle camera, const char* ip,
                                                       const char* mask, const char* gateway);
/// CameraSubnetMask, CameraMacAddress and UnreachableReason.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetSubnetMask(Corvane2Camera_Handle camera, char* buffer,
                                                             std::int32_t capacity, std::int32_t* length);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetMacAddress(Corvane2Camera_Handle camera, char* buffer,
                                                             std::int32_t capacity, std::int32_t* length);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetUnreachableReason(Corvane2Camera_Handle camera, char* buffer,
                                                                    std::int32_t capacity, std::int32_t* length);
/// GetCurrentIp / GetPersistentIp: three buffers of `capacity` bytes each (16 hold any address;
/// less answers BufferTooSmall).
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetCurrentIp(Corvane2Camera_Handle camera, char* address, char* mask,
                                                            char* gateway, std::int32_t capacity);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetPersistentIp(Corvane2Camera_Handle camera, char* address,
                                                               char* mask, char* gateway, std::int32_t capacity);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetPersistentIp(Corvane2Camera_Handle camera, const char* ip,
                                                               const char* mask, const char* gateway);
/// IpConfigurationMode values: 0 None, 1 PersistentIp, 2 Dhcp, 3 Lla, 4 ForceIp.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetIpConfigurationMode(Corvane2Camera_Handle camera,
                                                                      std::int32_t* mode);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetIpConfigurationMode(Corvane2Camera_Handle camera,
                                                                      std::int32_t mode);
/// The stream packet size chosen at Open (FrameStatistics::packetSize).
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetPacketSize(Corvane2Camera_Handle camera, std::uint32_t* size);
}

