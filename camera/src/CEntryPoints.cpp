// C entry points through which managed code drives the listed cameras, real and simulated
// (P/Invoke).
//
// Managed code holds the address of a camera's Camera or GigECamera view, as the GUI library handed
// it over, together with its kind. Each call turns that address back into the view's type first and
// only then into CameraBase*, so the conversion stays right whatever the layout of the kinds.
#include <Corvane2Camera/Cameras.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;

constexpr std::int32_t kCameraKind = 0;
constexpr std::int32_t kGigECameraKind = 1;

std::int32_t Code(CameraStatus status)
{
    return static_cast<std::int32_t>(status);
}

const std::int32_t kFailed = Code(CameraStatus::NotSupported);

/// The camera behind a view, or null for a null view or an unknown kind.
CameraBase* FromView(std::int32_t kind, void* view)
{
    if (view == nullptr)
        return nullptr;
    switch (kind) {
    case kCameraKind:
        return static_cast<Corvane2::Camera*>(view);
    case kGigECameraKind:
        return static_cast<Corvane2::GigECamera*>(view);
    default:
        return nullptr;
    }
}

/// Copies at most capacity-1 bytes of text and a terminating zero; returns the full length.
std::int32_t CopyText(const char* text, char* buffer, std::int32_t capacity)
{
    if (text == nullptr)
        text = "";
    const std::size_t length = std::strlen(text);
    if (buffer != nullptr && capacity > 0) {
        const std::size_t n = std::min(length, static_cast<std::size_t>(capacity) - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return static_cast<std::int32_t>(std::min<std::size_t>(length, std::numeric_limits<std::int32_t>::max()));
}

template <class Query>
std::int32_t Text(std::int32_t kind, void* view, char* buffer, std::int32_t capacity, Query query)
{
    const CameraBase* camera = FromView(kind, view);
    return CopyText(camera != nullptr ? query(*camera) : "", buffer, capacity);
}

// Runs `call` on the camera behind the view, or answers `failed` without one.
template <class Result, class Call>
Result With(std::int32_t kind, void* view, Result failed, Call call)
{
    CameraBase* camera = FromView(kind, view);
    return camera != nullptr ? static_cast<Result>(call(*camera)) : failed;
}

} // namespace

extern "C" {

std::uint32_t Corvane2Camera_Count(void)
{
    return static_cast<std::uint32_t>(Corvane2Camera::CameraCount());
}

void Corvane2Camera_ListSimulated(void)
{
    Corvane2Camera::ListSimulatedCameras();
}

std::uint32_t Corvane2Camera_Discover(std::uint32_t timeoutMs)
{
    return static_cast<std::uint32_t>(Corvane2Camera::DiscoverCameras(timeoutMs));
}

std::int32_t Corvane2Camera_At(std::uint32_t index, std::int32_t* pKind, void** pView)
{
    CameraBase* camera = Corvane2Camera::CameraAt(index);
    if (camera == nullptr)
        return Code(CameraStatus::OutOfRange);
    std::int32_t kind = kCameraKind;
    void* view = nullptr;
    if (auto* gige = dynamic_cast<Corvane2::GigECamera*>(camera)) {
        kind = kGigECameraKind;
        view = gige;
    } else {
        view = dynamic_cast<Corvane2::Camera*>(camera); // every listed camera is one or the other
    }
    if (pKind != nullptr)
        *pKind = kind;
    if (pView != nullptr)
        *pView = view;
    return Code(CameraStatus::Ok);
}

std::int32_t Corvane2Camera_GetModelName(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase& c) { return c.GetModelName(); });
}

std::int32_t Corvane2Camera_GetSerialNumber(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase& c) { return c.GetSerialNumber(); });
}

std::int32_t Corvane2Camera_GetVendorName(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase& c) { return c.GetVendorName(); });
}

std::int32_t Corvane2Camera_GetProtocol(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase& c) { return Corvane2Camera::CameraProtocol(&c); });
}

std::int32_t Corvane2Camera_GetAddress(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase& c) { return Corvane2Camera::CameraAddress(&c); });
}

std::int32_t Corvane2Camera_GetGainUnit(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase& c) { return Corvane2Camera::GainUnit(&c); });
}

std::int32_t Corvane2Camera_GetGuid(std::int32_t kind, void* view, std::uint32_t* words)
{
    const CameraBase* camera = FromView(kind, view);
    if (camera == nullptr) {
        if (words != nullptr)
            std::fill_n(words, 4, 0u);
        return kFailed;
    }
    if (words == nullptr)
        return Code(CameraStatus::BufferTooSmall);
    const Corvane2::ZVTGuid guid = camera->GetGuid();
    std::copy_n(guid.value, 4, words);
    return Code(CameraStatus::Ok);
}

std::int32_t Corvane2Camera_Open(std::int32_t kind, void* view)
{
    return With(kind, view, kFailed, [](CameraBase& c) { return Code(c.Open()); });
}

std::int32_t Corvane2Camera_Close(std::int32_t kind, void* view)
{
    return With(kind, view, kFailed, [](CameraBase& c) { return Code(c.Close()); });
}

std::int32_t Corvane2Camera_IsOpen(std::int32_t kind, void* view)
{
    return With(kind, view, std::int32_t{0}, [](CameraBase& c) { return c.IsOpen() ? 1 : 0; });
}

double Corvane2Camera_GetExposureTime(std::int32_t kind, void* view)
{
    return With(kind, view, 0.0, [](CameraBase& c) { return c.GetExposureTime(); });
}

double Corvane2Camera_GetExposureTimeMin(std::int32_t kind, void* view)
{
    return With(kind, view, 0.0, [](CameraBase& c) { return c.GetExposureTimeMin(); });
}

double Corvane2Camera_GetExposureTimeMax(std::int32_t kind, void* view)
{
    return With(kind, view, 0.0, [](CameraBase& c) { return c.GetExposureTimeMax(); });
}

std::int32_t Corvane2Camera_SetExposureTime(std::int32_t kind, void* view, double microseconds)
{
    return With(kind, view, kFailed, [=](CameraBase& c) { return Code(c.SetExposureTime(microseconds)); });
}

double Corvane2Camera_GetGain(std::int32_t kind, void* view)
{
    return With(kind, view, 0.0, [](CameraBase& c) { return c.GetGain(); });
}

double Corvane2Camera_GetGainMin(std::int32_t kind, void* view)
{
    return With(kind, view, 0.0, [](CameraBase& c) { return c.GetGainMin(); });
}

double Corvane2Camera_GetGainMax(std::int32_t kind, void* view)
{
    return With(kind, view, 0.0, [](CameraBase& c) { return c.GetGainMax(); });
}

std::int32_t Corvane2Camera_SetGain(std::int32_t kind, void* view, double decibels)
{
    return With(kind, view, kFailed, [=](CameraBase& c) { return Code(c.SetGain(decibels)); });
}

std::int32_t Corvane2Camera_StartAcquisition(std::int32_t kind, void* view)
{
    return With(kind, view, kFailed, [](CameraBase& c) { return Code(c.StartAcquisition()); });
}

std::int32_t Corvane2Camera_StopAcquisition(std::int32_t kind, void* view)
{
    return With(kind, view, kFailed, [](CameraBase& c) { return Code(c.StopAcquisition()); });
}

std::int32_t Corvane2Camera_IsAcquiring(std::int32_t kind, void* view)
{
    return With(kind, view, std::int32_t{0}, [](CameraBase& c) { return c.IsAcquiring() ? 1 : 0; });
}

std::uint32_t Corvane2Camera_GetWidth(std::int32_t kind, void* view)
{
    return With(kind, view, std::uint32_t{0}, [](CameraBase& c) { return c.GetWidth(); });
}

std::uint32_t Corvane2Camera_GetHeight(std::int32_t kind, void* view)
{
    return With(kind, view, std::uint32_t{0}, [](CameraBase& c) { return c.GetHeight(); });
}

std::int32_t Corvane2Camera_GrabFrame(std::int32_t kind, void* view, void* buffer, std::int32_t bufferSize,
                                      std::uint32_t timeoutMs)
{
    return With(kind, view, kFailed, [=](CameraBase& c) {
        if (bufferSize < 0)
            return Code(CameraStatus::BufferTooSmall);
        // This entry point promises Mono8 frames; other formats go through CameraBase::GrabFrame.
        if (c.GetPixelFormat() != Corvane2::PixelFormat::Mono8)
            return Code(CameraStatus::NotSupported);
        return Code(c.GrabFrame(buffer, static_cast<std::size_t>(bufferSize), timeoutMs));
    });
}

std::uint64_t Corvane2Camera_GetFrameCount(std::int32_t kind, void* view)
{
    return With(kind, view, std::uint64_t{0}, [](CameraBase& c) { return c.GetFrameCount(); });
}

std::int32_t Corvane2Camera_GrabRawFrame(std::int32_t kind, void* view, void* buffer, std::int32_t bufferSize,
                                         std::uint32_t timeoutMs)
{
    return With(kind, view, kFailed, [=](CameraBase& c) {
        if (bufferSize < 0)
            return Code(CameraStatus::BufferTooSmall);
        return Code(c.GrabFrame(buffer, static_cast<std::size_t>(bufferSize), timeoutMs));
    });
}

std::int32_t Corvane2Camera_GetPayloadSize(std::int32_t kind, void* view)
{
    return With(kind, view, std::int32_t{0}, [](CameraBase& c) {
        return static_cast<std::int32_t>(
            std::min<std::size_t>(c.GetPayloadSize(), std::numeric_limits<std::int32_t>::max()));
    });
}

std::int32_t Corvane2Camera_GetPixelFormat(std::int32_t kind, void* view)
{
    return With(kind, view, std::int32_t{-1},
                [](CameraBase& c) { return static_cast<std::int32_t>(c.GetPixelFormat()); });
}

std::int32_t Corvane2Camera_SetPixelFormat(std::int32_t kind, void* view, std::int32_t format)
{
    return With(kind, view, kFailed, [=](CameraBase& c) {
        if (format < 0)
            return Code(CameraStatus::OutOfRange);
        return Code(c.SetPixelFormat(static_cast<Corvane2::PixelFormat>(format)));
    });
}

double Corvane2Camera_GetFrameRate(std::int32_t kind, void* view)
{
    return With(kind, view, 0.0, [](CameraBase& c) { return c.GetFrameRate(); });
}

std::int32_t Corvane2Camera_SetFrameRate(std::int32_t kind, void* view, double framesPerSecond)
{
    return With(kind, view, kFailed, [=](CameraBase& c) { return Code(c.SetFrameRate(framesPerSecond)); });
}

std::int32_t Corvane2Camera_GetAutoExposure(std::int32_t kind, void* view)
{
    return With(kind, view, std::int32_t{0}, [](CameraBase& c) { return c.GetAutoExposure() ? 1 : 0; });
}

std::int32_t Corvane2Camera_SetAutoExposure(std::int32_t kind, void* view, std::int32_t enabled)
{
    return With(kind, view, kFailed, [=](CameraBase& c) { return Code(c.SetAutoExposure(enabled != 0)); });
}

std::int32_t Corvane2Camera_GetAutoGain(std::int32_t kind, void* view, std::int32_t* enabled)
{
    if (enabled != nullptr)
        *enabled = 0;
    return With(kind, view, kFailed, [=](CameraBase& c) {
        bool on = false;
        const CameraStatus status = Corvane2Camera::GetAutoGain(&c, &on);
        if (enabled != nullptr)
            *enabled = on ? 1 : 0;
        return Code(status);
    });
}

std::int32_t Corvane2Camera_SetAutoGain(std::int32_t kind, void* view, std::int32_t enabled)
{
    return With(kind, view, kFailed,
                [=](CameraBase& c) { return Code(Corvane2Camera::SetAutoGain(&c, enabled != 0)); });
}

std::int32_t Corvane2Camera_GetFrameStatistics(std::int32_t kind, void* view, std::uint64_t* counts)
{
    if (counts == nullptr)
        return Code(CameraStatus::BufferTooSmall);
    std::fill_n(counts, 3, std::uint64_t{0});
    return With(kind, view, kFailed, [=](CameraBase& c) {
        const Corvane2Camera::FrameStatistics s = Corvane2Camera::GetFrameStatistics(&c);
        counts[0] = s.completed;
        counts[1] = s.incomplete;
        counts[2] = s.lost;
        return Code(CameraStatus::Ok);
    });
}

std::int32_t Corvane2Camera_IsControlLost(std::int32_t kind, void* view)
{
    return With(kind, view, std::int32_t{0}, [](CameraBase& c) { return Corvane2Camera::IsControlLost(&c) ? 1 : 0; });
}

std::int32_t Corvane2Camera_GetLastStatus(std::int32_t kind, void* view)
{
    return With(kind, view, kFailed, [](CameraBase& c) { return Code(c.GetLastStatus()); });
}

// ---- Stand-ins for the camera availability and GigE network set-up entry points ----
// (CONTRACT.md: owners `faults`/`network`; their versions replace this block.) Every camera
// answers Available with no reason and no mask, and ForceIp answers NotSupported. Exported here
// (no header declares them yet).
CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetAvailability(std::int32_t kind, void* view, std::int32_t* availability)
{
    if (availability != nullptr)
        *availability = 0; // Available
    return With(kind, view, kFailed, [](CameraBase&) { return Code(CameraStatus::Ok); });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetSubnetMask(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase&) { return ""; });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetUnreachableReason(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase&) { return ""; });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_ForceIp(std::int32_t kind, void* view, const char* ip, const char* mask,
                                    const char* gateway)
{
    (void)ip;
    (void)mask;
    (void)gateway;
    return With(kind, view, kFailed, [](CameraBase&) { return Code(CameraStatus::NotSupported); });
}
// ---- end of the stand-ins ----

} // extern "C"
