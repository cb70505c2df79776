// C entry points through which managed code drives the listed cameras, real and simulated
// (P/Invoke). The camera entry points are generated from the operation list of CInterface.h.
//
// A handle is the camera's CameraBase*. Corvane2Camera_HandleOf turns the view it is given back
// into the view's type first and only then into CameraBase*, so the conversion stays right
// whatever the layout of the kinds. A camera's status-returning queries and the operations
// CameraBase lacks come from its private interface (CameraExtras); a camera that another module
// made has none, so its queries answer Ok with what CameraBase gives and those operations
// NotSupported.
#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>

#include "CameraHandle.h"
#include "CameraOperations.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2Camera::detail::CameraExtras;
using Corvane2Camera::detail::ExtrasOf;
using Corvane2Camera::detail::FromHandle;

constexpr std::int32_t kCameraKind = 0;
constexpr std::int32_t kGigECameraKind = 1;

std::int32_t Code(CameraStatus status)
{
    return static_cast<std::int32_t>(status);
}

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

// --- values between C++ and C -------------------------------------------------------------------

template <class C, class T>
C ToC(const T& value)
{
    if constexpr (std::is_same_v<T, Corvane2::ZVTGuid>) {
        C guid{};
        std::copy_n(value.value, 4, guid.words);
        return guid;
    } else if constexpr (std::is_same_v<T, Corvane2Camera::FrameStatistics>) {
        return C{value.completed, value.incomplete, value.lost};
    } else {
        return static_cast<C>(value); // numbers, enumerations' values, truth values as 1 or 0
    }
}

template <class T, class C>
T FromC(C value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value != 0;
    else
        return static_cast<T>(value); // a value outside an enumeration is refused by the camera
}

// --- the shapes of the entry points ------------------------------------------------------------

/// Copies at most capacity-1 bytes of text and a terminating zero, writes the full length;
/// BufferTooSmall when the text was cut.
std::int32_t CopyText(CameraStatus status, const char* text, char* buffer, std::int32_t capacity,
                      std::int32_t* length)
{
    if (text == nullptr)
        text = "";
    const std::size_t full = std::strlen(text);
    std::size_t copied = 0;
    if (buffer != nullptr && capacity > 0) {
        copied = std::min(full, static_cast<std::size_t>(capacity) - 1);
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    if (length != nullptr)
        *length = static_cast<std::int32_t>(std::min<std::size_t>(full, std::numeric_limits<std::int32_t>::max()));
    if (status == CameraStatus::Ok && copied < full)
        status = CameraStatus::BufferTooSmall;
    return Code(status);
}

// A text of the camera, as `read` gives it.
template <class Read>
std::int32_t Text(Corvane2Camera_Handle handle, char* buffer, std::int32_t capacity, std::int32_t* length, Read read)
{
    const CameraBase* camera = FromHandle(handle);
    const char* text = "";
    const CameraStatus status = camera != nullptr ? read(*camera, &text) : CameraStatus::NotSupported;
    return CopyText(status, text, buffer, capacity, length);
}

// A value of the camera, as `read` gives it; the value is written whatever the status.
template <class T, class C, class Read>
std::int32_t Value(Corvane2Camera_Handle handle, C* out, Read read)
{
    T value{};
    CameraStatus status = CameraStatus::NotSupported;
    if (const CameraBase* camera = FromHandle(handle)) {
        if (out == nullptr)
            return Code(CameraStatus::BufferTooSmall);
        status = read(*camera, &value);
    }
    if (out != nullptr)
        *out = ToC<C>(value);
    return Code(status);
}

// An operation with a status result.
template <class Run>
std::int32_t Call(Corvane2Camera_Handle handle, Run run)
{
    CameraBase* camera = FromHandle(handle);
    return Code(camera != nullptr ? run(*camera) : CameraStatus::NotSupported);
}

} // namespace

// How each shape reaches the camera, by origin. BASE: CameraBase's own operation, except for a
// query's status, which only the private interface has (a camera without one answers Ok with
// CameraBase's value). EXTRA: the private interface, or NotSupported without one.
#define C2_READ_BASE(name, type, ...)                                                                                  \
    [&](const CameraBase& c, type* v) {                                                                                \
        *v = c.name(__VA_ARGS__);                                                                                      \
        return CameraStatus::Ok;                                                                                       \
    }
#define C2_READ_EXTRA(name, type, ...)                                                                                 \
    [&](const CameraBase& c, type* v) {                                                                                \
        const CameraExtras* x = ExtrasOf(&c);                                                                          \
        if (x == nullptr)                                                                                              \
            return CameraStatus::NotSupported;                                                                         \
        *v = x->name(__VA_ARGS__);                                                                                     \
        return CameraStatus::Ok;                                                                                       \
    }
#define C2_QUERY_OTHER_BASE(name, ...)                                                                                 \
    *v = c.name(__VA_ARGS__);                                                                                          \
    return CameraStatus::Ok;
#define C2_QUERY_OTHER_EXTRA(name, ...) return CameraStatus::NotSupported;
#define C2_ASK(origin, name, type, ...)                                                                                \
    [&](const CameraBase& c, type* v) {                                                                                \
        if (const CameraExtras* x = ExtrasOf(&c))                                                                      \
            return x->name(__VA_OPT__(__VA_ARGS__, ) v);                                                               \
        C2_QUERY_OTHER_##origin(name __VA_OPT__(, __VA_ARGS__))                                                        \
    }
#define C2_RUN_BASE(name, ...) [&](CameraBase& c) { return c.name(__VA_ARGS__); }
#define C2_RUN_EXTRA(name, ...)                                                                                        \
    [&](CameraBase& c) {                                                                                               \
        CameraExtras* x = ExtrasOf(&c);                                                                                \
        return x != nullptr ? x->name(__VA_ARGS__) : CameraStatus::NotSupported;                                       \
    }

#define C2_TEXT(origin, name, entry)                                                                                   \
    std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, char* buffer, std::int32_t capacity,             \
                                        std::int32_t* length)                                                          \
    {                                                                                                                  \
        return Text(camera, buffer, capacity, length, C2_READ_##origin(name, const char*));                            \
    }
#define C2_STATE(origin, name, entry, type, ctype)                                                                     \
    std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, ctype* value)                                    \
    {                                                                                                                  \
        return Value<type>(camera, value, C2_READ_##origin(name, type));                                               \
    }
#define C2_QUERY(origin, name, entry, type, ctype)                                                                     \
    std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, ctype* value)                                    \
    {                                                                                                                  \
        return Value<type>(camera, value, C2_ASK(origin, name, type));                                                 \
    }
#define C2_QUERY_AT(origin, name, entry, type, ctype, index, cindex)                                                   \
    std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, cindex at, ctype* value)                         \
    {                                                                                                                  \
        const auto i = FromC<index>(at);                                                                              \
        return Value<type>(camera, value, C2_ASK(origin, name, type, i));                                              \
    }
#define C2_SET(origin, name, entry, type, ctype)                                                                       \
    std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, ctype value)                                     \
    {                                                                                                                  \
        const auto v = FromC<type>(value);                                                                             \
        return Call(camera, C2_RUN_##origin(name, v));                                                                 \
    }
#define C2_SET2(origin, name, entry, type1, ctype1, type2, ctype2)                                                     \
    std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, ctype1 first, ctype2 second)                     \
    {                                                                                                                  \
        const auto a = FromC<type1>(first);                                                                           \
        const auto b = FromC<type2>(second);                                                                          \
        return Call(camera, C2_RUN_##origin(name, a, b));                                                              \
    }
#define C2_ACTION(origin, name, entry)                                                                                 \
    std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera)                                                  \
    {                                                                                                                  \
        return Call(camera, C2_RUN_##origin(name));                                                                    \
    }
#define C2_GRAB(origin, name, entry)                                                                                   \
    std::int32_t Corvane2Camera_##entry(Corvane2Camera_Handle camera, void* buffer, std::int32_t bufferSize,           \
                                        std::uint32_t timeoutMs)                                                       \
    {                                                                                                                  \
        if (FromHandle(camera) != nullptr && bufferSize < 0)                                                           \
            return Code(CameraStatus::BufferTooSmall);                                                                 \
        const auto size = static_cast<std::size_t>(std::max(bufferSize, std::int32_t{0}));                             \
        return Call(camera, C2_RUN_##origin(name, buffer, size, timeoutMs));                                           \
    }
#define C2_NONE(origin, name)

extern "C" {

CORVANE2CAMERA_OPERATIONS(C2_TEXT, C2_STATE, C2_QUERY, C2_QUERY_AT, C2_SET, C2_SET2, C2_ACTION, C2_GRAB, C2_NONE)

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

Corvane2Camera_Handle Corvane2Camera_HandleOf(std::int32_t kind, void* view)
{
    return Corvane2Camera::detail::ToHandle(FromView(kind, view));
}

std::int32_t Corvane2Camera_GetView(Corvane2Camera_Handle camera, std::int32_t* kind, void** view)
{
    std::int32_t k = -1;
    void* v = nullptr;
    if (CameraBase* c = FromHandle(camera)) {
        if (auto* gige = dynamic_cast<Corvane2::GigECamera*>(c)) {
            k = kGigECameraKind;
            v = gige;
        } else if (auto* plain = dynamic_cast<Corvane2::Camera*>(c)) {
            k = kCameraKind;
            v = plain;
        }
    }
    if (kind != nullptr)
        *kind = k;
    if (view != nullptr)
        *view = v;
    return Code(v != nullptr ? CameraStatus::Ok : CameraStatus::NotSupported);
}

std::int32_t Corvane2Camera_At(std::uint32_t index, Corvane2Camera_Handle* camera)
{
    CameraBase* listed = Corvane2Camera::CameraAt(index);
    if (camera != nullptr)
        *camera = Corvane2Camera::detail::ToHandle(listed);
    if (listed == nullptr)
        return Code(CameraStatus::OutOfRange);
    return Code(camera != nullptr ? CameraStatus::Ok : CameraStatus::BufferTooSmall);
}

std::int32_t Corvane2Camera_GrabFrame(Corvane2Camera_Handle camera, void* buffer, std::int32_t bufferSize,
                                      std::uint32_t timeoutMs)
{
    CameraBase* c = FromHandle(camera);
    if (c == nullptr)
        return Code(CameraStatus::NotSupported);
    if (bufferSize < 0)
        return Code(CameraStatus::BufferTooSmall);
    // This entry point promises Mono8 frames; other formats go through GrabRawFrame.
    if (c->GetPixelFormat() != Corvane2::PixelFormat::Mono8)
        return Code(CameraStatus::NotSupported);
    return Code(c->GrabFrame(buffer, static_cast<std::size_t>(bufferSize), timeoutMs));
}

} // extern "C"
