// What the GenICam device's files share: Aravis's error holder, the pixel format table and the
// limits on texts a camera sends.
#pragma once

#include "GenICamDevice.h"

#include <arv.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvane2Camera::detail {

// What a camera says is outside input: texts read from it are cut at this length.
inline constexpr std::size_t kMaxTextLength = 1024;

struct FormatCode {
    Corvane2::PixelFormat format;
    ArvPixelFormat code;
    std::size_t bytesPerPixel;
};
// clang-format off
inline constexpr FormatCode kFormats[] = {
    {Corvane2::PixelFormat::Mono8, ARV_PIXEL_FORMAT_MONO_8, 1},
    {Corvane2::PixelFormat::Mono16, ARV_PIXEL_FORMAT_MONO_16, 2},
    {Corvane2::PixelFormat::Rgb8, ARV_PIXEL_FORMAT_RGB_8_PACKED, 3},
    {Corvane2::PixelFormat::BayerRG8, ARV_PIXEL_FORMAT_BAYER_RG_8, 1},
    {Corvane2::PixelFormat::BayerGR8, ARV_PIXEL_FORMAT_BAYER_GR_8, 1},
    {Corvane2::PixelFormat::BayerGB8, ARV_PIXEL_FORMAT_BAYER_GB_8, 1},
    {Corvane2::PixelFormat::BayerBG8, ARV_PIXEL_FORMAT_BAYER_BG_8, 1},
};
// clang-format on

inline const FormatCode* FormatOf(Corvane2::PixelFormat format)
{
    for (const FormatCode& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

inline const FormatCode* FormatOfCode(std::uint32_t code)
{
    for (const FormatCode& f : kFormats)
        if (f.code == code)
            return &f;
    return nullptr;
}

/// The status an Aravis error stands for. A transfer that fails after all of Aravis's retries
/// means the camera no longer answers: ControlLost. A refused or read-only write is OutOfRange or
/// Busy; anything else NotSupported.
Corvane2::CameraStatus StatusOfError(const GError* error);

// Frees a GError at the end of a scope.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error != nullptr)
            g_error_free(error);
    }
    GError** operator&() { return &error; }
    explicit operator bool() const { return error != nullptr; }
};

// ThreadSanitizer's build (GCC defines __SANITIZE_THREAD__, Clang answers __has_feature).
#if defined(__SANITIZE_THREAD__)
#define CORVANE2_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE2_THREAD_SANITIZER 1
#endif
#endif

#if defined(CORVANE2_THREAD_SANITIZER)
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

/// Frame memory, and the buffers and stream data around it, pass between this library's threads
/// and Aravis's stream thread only through the stream's buffer queues and its thread join, all
/// inside GLib, whose locks ThreadSanitizer does not see. The accesses this thread makes while one
/// of these lives (allocating or freeing frame memory, copying a frame out, dropping a buffer or a
/// stream) are left out of ThreadSanitizer's checks; everything else stays checked.
struct UncheckedFrameAccess {
#if defined(CORVANE2_THREAD_SANITIZER)
    UncheckedFrameAccess() { AnnotateIgnoreWritesBegin(__FILE__, __LINE__); }
    ~UncheckedFrameAccess() { AnnotateIgnoreWritesEnd(__FILE__, __LINE__); }
#else
    UncheckedFrameAccess() {} // user-provided: a scope guard, never "unused"
    ~UncheckedFrameAccess() {}
#endif
    UncheckedFrameAccess(const UncheckedFrameAccess&) = delete;
    UncheckedFrameAccess& operator=(const UncheckedFrameAccess&) = delete;
};

/// Drops a reference to an ArvStream or an ArvBuffer of one (see UncheckedFrameAccess).
inline void UnrefStreamObject(gpointer object)
{
    UncheckedFrameAccess unchecked;
    g_object_unref(object);
}

/// Drops Aravis's objects for a camera that no longer answers. Their teardown still talks to the
/// camera (stop streaming, release control) and waits out every timeout, so it runs on a thread
/// of its own: neither the caller nor the device's mutex waits for it. The objects are dropped in
/// the order given (a stream before its camera).
void DropWithoutWaiting(std::vector<gpointer> objects);

} // namespace Corvane2Camera::detail
