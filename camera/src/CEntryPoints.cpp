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

// Exposes the camera list and the CameraBase operations as flat C functions that name a camera by
// a kind and a view address. Corvane2Camera_At hands out that pair, and later calls pass it back
// to FromView, which recovers the CameraBase. Small templates carry the shared handling: With runs
// an operation or returns a fallback, Text copies a string out, and Checked pairs a value with a
// status. Statuses travel as the int32 value of CameraStatus, and the file keeps no camera state
// of its own.
constexpr std::int32_t kCameraKind = 0;
// Corvane2Camera_At writes these two numbers and FromView reads them back, so changing one changes
// what callers must pass.
constexpr std::int32_t kGigECameraKind = 1;

// The enumerator's number is what the caller sees, so renumbering CameraStatus would change the
// meaning of every status returned here.
std::int32_t Code(CameraStatus status)
{
    return static_cast<std::int32_t>(status);
}

// The fallback for functions that return a status. Getters that return a value directly pass With
// a fallback of their own type instead, such as 0.0 or -1.
const std::int32_t kFailed = Code(CameraStatus::NotSupported);

/// The camera behind a view, or null for a null view or an unknown kind.
CameraBase* FromView(std::int32_t kind, void* view)
{
    // Callers rely on this null check to turn a missing view into their fallback, without any call
    // on a camera.
    if (view == nullptr)
        return nullptr;
    // A void pointer carries no type, so the kind must be the one handed out with this view; a
    // mismatched pair cannot be detected here. The implicit conversion to CameraBase* in each
    // return is where the compiler applies any base-class offset.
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
    // strlen needs a real string, so a null text is treated as an empty one.
    if (text == nullptr)
        text = "";
    const std::size_t length = std::strlen(text);
    // The capacity test comes before the subtraction, because a capacity of 0 minus 1 would wrap
    // to a huge size_t. With capacity 8 and the 9-byte text "Simulated", n is 7: the buffer gets
    // "Simulat" plus the zero, and 9 is returned, which tells the caller that at least 10 bytes
    // are needed. Capacity 1 yields just the terminator.
    if (buffer != nullptr && capacity > 0) {
        const std::size_t n = std::min(length, static_cast<std::size_t>(capacity) - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    // The length is capped at the largest int32 before the cast, so it cannot turn negative. It is
    // returned even when no buffer was given, so a call with a null buffer serves to ask for the
    // size.
    return static_cast<std::int32_t>(std::min<std::size_t>(length, std::numeric_limits<std::int32_t>::max()));
}

// Copies out the text that query returns for the camera. The text only has to stay valid until
// CopyText has finished. A view without a camera gives an empty text and length 0, the same answer
// as a camera whose text is empty.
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
    // Result is deduced from `failed`, and the call's result is cast to it. That is why callers
    // write std::int32_t{0} or 0.0: the fallback's type fixes the function's return type.
    CameraBase* camera = FromView(kind, view);
    return camera != nullptr ? static_cast<Result>(call(*camera)) : failed;
}

} // namespace

extern "C" {

std::uint32_t Corvane2Camera_Count(void)
{
    // The count can change after Corvane2Camera_ListSimulated or Corvane2Camera_Discover, since
    // those alter the list that this counts and Corvane2Camera_At indexes.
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
    // This return leaves *pKind and *pView untouched, so a caller must check the status before
    // using them.
    if (camera == nullptr)
        return Code(CameraStatus::OutOfRange);
    std::int32_t kind = kCameraKind;
    void* view = nullptr;
    // The view must hold the address of the GigECamera or Camera part, not of the CameraBase,
    // because FromView casts the void pointer straight back to that type. The two addresses can
    // differ when CameraBase is not at offset zero, so the cast result is what gets stored.
    if (auto* gige = dynamic_cast<Corvane2::GigECamera*>(camera)) {
        kind = kGigECameraKind;
        view = gige;
    } else {
        view = dynamic_cast<Corvane2::Camera*>(camera); // every listed camera is one or the other
    }
    // Either output may be null when the caller wants only the other one.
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
        // The words are zeroed for a missing camera so that the caller never reads stale
        // identifier data. This case is tested first, so a null view answers NotSupported even
        // when words is null too.
        if (words != nullptr)
            std::fill_n(words, 4, 0u);
        return kFailed;
    }
    if (words == nullptr)
        return Code(CameraStatus::BufferTooSmall);
    const Corvane2::ZVTGuid guid = camera->GetGuid();
    // The caller's array must have room for four 32-bit words; no size is passed, so this cannot
    // be checked.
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
    // A missing camera counts as not open, so 0 does not tell the two apart.
    return With(kind, view, std::int32_t{0}, [](CameraBase& c) { return c.IsOpen() ? 1 : 0; });
}

double Corvane2Camera_GetExposureTime(std::int32_t kind, void* view)
{
    // 0.0 is also the answer for a view without a camera. Corvane2Camera_GetExposureTimeStatus
    // returns the same value along with a status that separates the cases.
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
    // The value is passed on unchecked; the returned status is the camera's own verdict on it.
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
        // A negative size must be stopped before the cast to size_t, where -1 would become the
        // largest possible size and pass as an enormous buffer.
        if (bufferSize < 0)
            return Code(CameraStatus::BufferTooSmall);
        // This entry point promises Mono8 frames; other formats go through CameraBase::GrabFrame.
        if (c.GetPixelFormat() != Corvane2::PixelFormat::Mono8)
            return Code(CameraStatus::NotSupported);
        // The format test above runs before the grab, so a refused call does not take a frame from
        // the camera.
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
        // Unlike Corvane2Camera_GrabFrame, this accepts whatever pixel format is set. The caller
        // has to size the buffer and interpret the bytes with Corvane2Camera_GetPayloadSize and
        // Corvane2Camera_GetPixelFormat.
        return Code(c.GrabFrame(buffer, static_cast<std::size_t>(bufferSize), timeoutMs));
    });
}

std::int32_t Corvane2Camera_GetPayloadSize(std::int32_t kind, void* view)
{
    return With(kind, view, std::int32_t{0}, [](CameraBase& c) {
        // The cap comes before the cast: a payload above 2147483647 bytes is reported as
        // 2147483647 instead of a negative number. The grab functions take their buffer size as an
        // int32 as well.
        return static_cast<std::int32_t>(
            std::min<std::size_t>(c.GetPayloadSize(), std::numeric_limits<std::int32_t>::max()));
    });
}

std::int32_t Corvane2Camera_GetPixelFormat(std::int32_t kind, void* view)
{
    // The fallback is -1 rather than 0, and Corvane2Camera_SetPixelFormat refuses negative
    // numbers, so this answer cannot be written back as a format.
    return With(kind, view, std::int32_t{-1},
                [](CameraBase& c) { return static_cast<std::int32_t>(c.GetPixelFormat()); });
}

std::int32_t Corvane2Camera_SetPixelFormat(std::int32_t kind, void* view, std::int32_t format)
{
    return With(kind, view, kFailed, [=](CameraBase& c) {
        // Only negative numbers are refused here; whether a non-negative one is a format the
        // camera can use is left to SetPixelFormat and its status.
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
    // Any nonzero value switches it on, not just 1.
    return With(kind, view, kFailed, [=](CameraBase& c) { return Code(c.SetAutoExposure(enabled != 0)); });
}

std::int32_t Corvane2Camera_GetAutoGain(std::int32_t kind, void* view, std::int32_t* enabled)
{
    // Cleared before the camera is looked up, because With skips the lambda for a missing camera
    // and *enabled would otherwise keep its old content.
    if (enabled != nullptr)
        *enabled = 0;
    return With(kind, view, kFailed, [=](CameraBase& c) {
        // Starts as false so that *enabled is defined even if the call below fails without writing
        // to it.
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
    // Tested ahead of the camera lookup, so a null array answers BufferTooSmall whatever the view
    // is.
    if (counts == nullptr)
        return Code(CameraStatus::BufferTooSmall);
    // Zeroed outside the lambda so that a missing camera leaves three zeros beside the
    // NotSupported status. The array must hold three elements.
    std::fill_n(counts, 3, std::uint64_t{0});
    return With(kind, view, kFailed, [=](CameraBase& c) {
        // One call fetches all three counters, and their positions in the array are part of the
        // interface: completed, incomplete, lost.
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
    // NotSupported can mean a missing camera or be the camera's own last status; the number is the
    // same.
    return With(kind, view, kFailed, [](CameraBase& c) { return Code(c.GetLastStatus()); });
}

} // extern "C"

// ---- Stand-ins for the control dialog (branch ui-control) --------------------------------------
// The smallest entry points for the camera operations the control dialog needs and that had no
// entry point here, in this file's (kind, view) style, exported here (no header declares them): getters answer a status (the camera's last
// status right after the call) and write their value through a pointer. The camera library's
// reshaped C interface replaces this block.
namespace {

// Runs a getter and reports its value and a status separately, which the plain getters above
// cannot do. T is the type the caller receives; the getter's result is cast to it, so an unsigned
// width arrives as an int32.
template <class T, class Get>
std::int32_t Checked(std::int32_t kind, void* view, T* value, Get get)
{
    // Written first, so a missing camera leaves zero in *value rather than old content.
    if (value != nullptr)
        *value = T{};
    CameraBase* camera = FromView(kind, view);
    if (camera == nullptr)
        return kFailed;
    // The getter has to run before GetLastStatus is asked below, since that status describes the
    // camera's latest call.
    const T result = static_cast<T>(get(*camera));
    // The simulated cameras implement every operation and keep no status for their getters.
    const bool simulated = std::strcmp(Corvane2Camera::CameraProtocol(camera), "Simulated") == 0;
    // For a simulated camera the status depends only on whether it is open: Ok if so, else
    // NotOpen. For other cameras it is the one the getter just left behind.
    const std::int32_t status = simulated ? Code(camera->IsOpen() ? CameraStatus::Ok : CameraStatus::NotOpen)
                                          : Code(camera->GetLastStatus());
    // The value is stored whatever the status is, so a caller must look at the status before
    // trusting it.
    if (value != nullptr)
        *value = result;
    return status;
}

} // namespace

extern "C" {

// Defines one exported getter on top of Checked. The Status suffix keeps the name apart from the
// plain getters: GetWidth here makes Corvane2Camera_GetWidthStatus beside Corvane2Camera_GetWidth.
// Expression is pasted into a lambda whose parameter is named c, so it must refer to the camera by
// that name.
#define CORVANE2_CHECKED_GETTER(Name, Type, Expression)                                             \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##Name##Status(std::int32_t kind, void* view, Type* value)          \
    {                                                                                               \
        return Checked(kind, view, value, [](CameraBase& c) { return Expression; });                \
    }

// Booleans are turned into 1 or 0 and enumerations into their numbers, because only plain C types
// cross this interface. The double and int32 choices fix the size of the caller's variable, so
// changing one breaks existing callers.
CORVANE2_CHECKED_GETTER(GetExposureTime, double, c.GetExposureTime())
CORVANE2_CHECKED_GETTER(GetExposureTimeMin, double, c.GetExposureTimeMin())
CORVANE2_CHECKED_GETTER(GetExposureTimeMax, double, c.GetExposureTimeMax())
CORVANE2_CHECKED_GETTER(GetGain, double, c.GetGain())
CORVANE2_CHECKED_GETTER(GetGainMin, double, c.GetGainMin())
CORVANE2_CHECKED_GETTER(GetGainMax, double, c.GetGainMax())
CORVANE2_CHECKED_GETTER(GetAutoExposure, std::int32_t, c.GetAutoExposure() ? 1 : 0)
CORVANE2_CHECKED_GETTER(GetFrameRate, double, c.GetFrameRate())
CORVANE2_CHECKED_GETTER(GetWidth, std::int32_t, c.GetWidth())
CORVANE2_CHECKED_GETTER(GetHeight, std::int32_t, c.GetHeight())
CORVANE2_CHECKED_GETTER(GetSensorWidth, std::int32_t, c.GetSensorWidth())
CORVANE2_CHECKED_GETTER(GetSensorHeight, std::int32_t, c.GetSensorHeight())
CORVANE2_CHECKED_GETTER(GetOffsetX, std::int32_t, c.GetOffsetX())
CORVANE2_CHECKED_GETTER(GetOffsetY, std::int32_t, c.GetOffsetY())
CORVANE2_CHECKED_GETTER(GetPixelFormat, std::int32_t, static_cast<std::int32_t>(c.GetPixelFormat()))
CORVANE2_CHECKED_GETTER(GetTriggerMode, std::int32_t, c.GetTriggerMode() ? 1 : 0)
CORVANE2_CHECKED_GETTER(GetTriggerSource, std::int32_t, static_cast<std::int32_t>(c.GetTriggerSource()))
CORVANE2_CHECKED_GETTER(GetLineCount, std::int32_t, c.GetLineCount())
CORVANE2_CHECKED_GETTER(GetTemperature, double, c.GetTemperature())

#undef CORVANE2_CHECKED_GETTER

CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetLineStateStatus(std::int32_t kind, void* view, std::int32_t line, std::int32_t* high)
{
    if (line < 0) {
        if (high != nullptr)
            *high = 0;
        return Code(CameraStatus::OutOfRange);
    }
    // The upper limit on the line number is not tested here; the camera's status reports the
    // outcome.
    return Checked(kind, view, high, [=](CameraBase& c) {
        return c.GetLineState(static_cast<std::uint32_t>(line)) ? 1 : 0;
    });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetFirmwareVersion(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase& c) { return c.GetFirmwareVersion(); });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_GetUserDefinedName(std::int32_t kind, void* view, char* buffer, std::int32_t capacity)
{
    return Text(kind, view, buffer, capacity, [](const CameraBase& c) { return c.GetUserDefinedName(); });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetUserDefinedName(std::int32_t kind, void* view, const char* name)
{
    // A null name is passed on as an empty string, so it asks for an empty name rather than being
    // refused.
    return With(kind, view, kFailed, [=](CameraBase& c) { return Code(c.SetUserDefinedName(name != nullptr ? name : "")); });
}

// Name is used twice: as the suffix of the exported function and as the CameraBase method it
// calls, so SetWidth makes Corvane2Camera_SetWidth, which calls c.SetWidth. A negative value is
// refused before the cast, which would turn -8 into 4294967288. The test sits inside the lambda,
// so a missing camera answers NotSupported first.
#define CORVANE2_UNSIGNED_SETTER(Name)                                                              \
    CORVANE2CAMERA_API std::int32_t Corvane2Camera_##Name(std::int32_t kind, void* view, std::int32_t value)           \
    {                                                                                               \
        return With(kind, view, kFailed, [=](CameraBase& c) {                                       \
            return value < 0 ? Code(CameraStatus::OutOfRange) : Code(c.Name(static_cast<std::uint32_t>(value))); \
        });                                                                                         \
    }

// Each setter is a separate call with its own status, so changing a whole region takes several
// calls, and one may fail after others have taken effect.
CORVANE2_UNSIGNED_SETTER(SetWidth)
CORVANE2_UNSIGNED_SETTER(SetHeight)
CORVANE2_UNSIGNED_SETTER(SetOffsetX)
CORVANE2_UNSIGNED_SETTER(SetOffsetY)

#undef CORVANE2_UNSIGNED_SETTER

CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetTriggerMode(std::int32_t kind, void* view, std::int32_t enabled)
{
    return With(kind, view, kFailed, [=](CameraBase& c) { return Code(c.SetTriggerMode(enabled != 0)); });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetTriggerSource(std::int32_t kind, void* view, std::int32_t source)
{
    return With(kind, view, kFailed, [=](CameraBase& c) {
        // Only 0, 1 and 2 are cast to TriggerSource; 3 or -1 answers OutOfRange without reaching
        // the camera. A new trigger source needs this upper bound raised.
        if (source < 0 || source > 2)
            return Code(CameraStatus::OutOfRange);
        return Code(c.SetTriggerSource(static_cast<Corvane2::TriggerSource>(source)));
    });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_ExecuteSoftwareTrigger(std::int32_t kind, void* view)
{
    // Nothing is checked here about the trigger mode or source; the status returned is the
    // camera's own.
    return With(kind, view, kFailed, [](CameraBase& c) { return Code(c.ExecuteSoftwareTrigger()); });
}

CORVANE2CAMERA_API std::int32_t Corvane2Camera_SetOutputLine(std::int32_t kind, void* view, std::int32_t line, std::int32_t high)
{
    return With(kind, view, kFailed, [=](CameraBase& c) {
        // The line is checked before the cast to unsigned, as in
        // Corvane2Camera_GetLineStateStatus, but here a missing camera is reported first. Any
        // nonzero high sets the line high.
        if (line < 0)
            return Code(CameraStatus::OutOfRange);
        return Code(c.SetOutputLine(static_cast<std::uint32_t>(line), high != 0));
    });
}

} // extern "C"
// ---- end of the control dialog's stand-ins ------------------------------------------------------
