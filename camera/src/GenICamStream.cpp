// Streaming for GenICamDevice: starting and stopping acquisition, the stream thread that keeps
// the newest complete frame and notices a camera gone silent, and handing frames out.
#include "GenICamSupport.h"
#include "GigENetworkPrivate.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2::TriggerSource;

namespace {

// Buffers queued for the stream: one is kept as the newest frame, the others receive.
constexpr unsigned kStreamBuffers = 6;
// How long the stream thread waits for a buffer before it looks at the camera.
constexpr std::uint64_t kPopTimeoutUs = 100000;
// A triggered camera that has sent nothing for this long is asked whether it still answers.
constexpr std::int64_t kSilenceBeforeProbeMs = 1000;
// A free-running camera that has sent nothing for the longest of these is gone: 2 s, ten frame
// periods, three exposure times.
constexpr std::int64_t kMinSilenceMs = 2000;
constexpr double kSilentFrames = 10.0;
constexpr double kSilentExposures = 3.0;

void FreeFrameMemory(gpointer memory)
{
    UncheckedFrameAccess unchecked;
    g_free(memory);
}

// A frame buffer over memory of this library's own, freed (by FreeFrameMemory) when Aravis drops
// the buffer.
ArvBuffer* NewFrameBuffer(std::size_t payload)
{
    gpointer memory = nullptr;
    {
        UncheckedFrameAccess unchecked;
        memory = g_malloc(payload);
    }
    return arv_buffer_new_full(payload, memory, memory, FreeFrameMemory);
}

// The number of the last frame GrabFrame handed to the calling thread, per device (by its id).
std::uint64_t& LastFrameHandedToThisThread(std::uint64_t device)
{
    thread_local std::unordered_map<std::uint64_t, std::uint64_t> handed;
    return handed[device];
}

// Copies a frame that Aravis's stream thread filled and handed over through the stream's queue.
void CopyFrame(void* to, const void* from, std::size_t size)
{
    UncheckedFrameAccess unchecked;
    std::memcpy(to, from, size);
}

} // namespace

CameraStatus GenICamDevice::StartAcquisition()
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (m_stream != nullptr)
        return Done(CameraStatus::Ok);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const FormatCode* format = nullptr;
    if (const CameraStatus s = ReadImageFormat(&width, &height, &format); s != CameraStatus::Ok)
        return Done(s); // NotSupported: a format this library cannot hand out
    ErrorHolder error;
    const guint payload = arv_camera_get_payload(m_camera, &error);
    if (error)
        return Done(StatusOf(error.error));

    // A previous owner that ended without stopping may have left the camera acquiring, sending
    // to its own (gone) address: stop first, so that the start below takes this stream.
    if (Has("AcquisitionStop")) {
        ErrorHolder ignored;
        arv_device_execute_command(m_device, "AcquisitionStop", &ignored);
    }
    if (HasEnumEntry("AcquisitionMode", "Continuous"))
        WriteEnum("AcquisitionMode", "Continuous");
    ArvStream* stream = arv_camera_create_stream(m_camera, nullptr, nullptr, &error);
    if (stream == nullptr)
        return Done(error ? StatusOf(error.error) : CameraStatus::NotSupported);
    for (unsigned i = 0; i < kStreamBuffers; ++i)
        arv_stream_push_buffer(stream, NewFrameBuffer(payload));

    m_frameWidth = width;
    m_frameHeight = height;
    m_framePixelFormat = format->code;
    {
        std::lock_guard frames(m_frameMutex); // a waiting GrabFrame reads it under this one
        m_payloadSize = std::size_t{m_frameWidth} * m_frameHeight * format->bytesPerPixel;
    }
    m_stream = stream;
    UpdateSilenceLimitLocked();
    m_stopStream = false;
    m_acquiring = true;
    m_streamThread = std::thread(&GenICamDevice::StreamLoop, this);

    arv_camera_start_acquisition(m_camera, &error);
    if (error) {
        const CameraStatus status = StatusOf(error.error);
        StopStreamLocked(status != CameraStatus::ControlLost);
        return Done(status);
    }
    return Done(CameraStatus::Ok);
}

// How long the stream may stay silent before the camera counts as gone (0: ask the camera).
void GenICamDevice::UpdateSilenceLimitLocked()
{
    std::string trigger;
    if (SelectFrameTrigger() == CameraStatus::Ok)
        ReadEnum("TriggerMode", &trigger);
    if (trigger == "On") {
        m_silenceLimitMs = 0;
        return;
    }
    double rate = 0.0;
    double exposure = 0.0;
    ReadNumber(m_features.frameRate, &rate);
    ReadNumber(m_features.exposure, &exposure);
    double limitMs = kMinSilenceMs;
    if (rate > 0.0)
        limitMs = std::max(limitMs, kSilentFrames * 1000.0 / rate);
    limitMs = std::max(limitMs, kSilentExposures * exposure / 1000.0);
    m_silenceLimitMs = static_cast<std::int64_t>(std::min(limitMs, 1.0e9));
}

void GenICamDevice::StopStreamLocked(bool touchDevice)
{
    if (m_stream == nullptr)
        return;
    {
        std::lock_guard frames(m_frameMutex);
        m_acquiring = false;
        m_frameArrived.notify_all(); // a waiting GrabFrame gives up
    }
    if (touchDevice && m_camera != nullptr) {
        ErrorHolder error;
        arv_camera_stop_acquisition(m_camera, &error);
    }
    m_stopStream = true;
    if (m_streamThread.joinable())
        m_streamThread.join();
    {
        std::lock_guard frames(m_frameMutex);
        if (m_newest != nullptr)
            UnrefStreamObject(m_newest);
        m_newest = nullptr;
    }
    // The stream owns the buffers still queued; unref stops its thread and frees them.
    // A stream whose camera is gone is dropped with the connection (TearDownLocked).
    if (touchDevice) {
        UnrefStreamObject(m_stream);
    } else {
        if (m_lostStream != nullptr)
            DropWithoutWaiting({m_lostStream});
        m_lostStream = m_stream;
    }
    m_stream = nullptr;
}

CameraStatus GenICamDevice::StopAcquisition()
{
    std::lock_guard lock(m_mutex);
    if (m_lost)
        return Done(CameraStatus::ControlLost);
    StopStreamLocked(true);
    return Done(CameraStatus::Ok);
}

bool GenICamDevice::IsAcquiring() const
{
    return m_acquiring && !m_lost;
}

// The stream thread: takes each finished buffer from the stream, keeps the newest complete frame
// and gives the previous one back; watches for a camera that has gone silent.
void GenICamDevice::StreamLoop()
{
    using Clock = std::chrono::steady_clock;
    auto lastHeard = Clock::now();
    while (!m_stopStream) {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(m_stream, kPopTimeoutUs);
        if (buffer == nullptr) {
            const std::int64_t silentMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastHeard).count();
            const std::int64_t limitMs = m_silenceLimitMs;
            if (m_lost || silentMs < (limitMs > 0 ? limitMs : kSilenceBeforeProbeMs))
                continue;
            if (limitMs > 0) {
                MarkLost(); // a free-running camera that stopped sending
                continue;
            }
            // A triggered camera may be waiting for its trigger: ask it a question that needs no
            // feature tree. Calls on the device are serialised by m_mutex; a caller that holds it
            // is talking to the camera already (and sees a loss itself) or is stopping this
            // thread, so the question waits for a moment when the device is free.
            std::unique_lock device(m_mutex, std::try_to_lock);
            if (!device.owns_lock())
                continue;
            guint32 value = 0;
            ErrorHolder error;
            if (!arv_device_read_register(m_device, kControlPrivilegeRegister, &value, &error) && !m_stopStream)
                MarkLost();
            lastHeard = Clock::now();
            continue;
        }
        lastHeard = Clock::now();

        std::size_t size = 0;
        const void* data = arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS
                               ? arv_buffer_get_image_data(buffer, &size)
                               : nullptr;
        // What the camera sent is checked against the format acquisition started with before
        // anyone copies from it.
        const bool complete = data != nullptr && size >= m_payloadSize &&
                              arv_buffer_get_image_width(buffer) == static_cast<gint>(m_frameWidth) &&
                              arv_buffer_get_image_height(buffer) == static_cast<gint>(m_frameHeight) &&
                              arv_buffer_get_image_pixel_format(buffer) == m_framePixelFormat;
        ArvBuffer* giveBack = buffer;
        {
            std::lock_guard frames(m_frameMutex);
            if (complete) {
                giveBack = m_newest;
                m_newest = buffer;
                ++m_completed;
                m_newestNumber = ++m_frameSerial;
            } else {
                ++m_incomplete;
            }
            guint64 completed = 0;
            guint64 failures = 0;
            guint64 underruns = 0;
            arv_stream_get_statistics(m_stream, &completed, &failures, &underruns);
            m_lostFrames = underruns;
        }
        if (complete)
            m_frameArrived.notify_all();
        if (giveBack != nullptr)
            arv_stream_push_buffer(m_stream, giveBack);
    }
}

// Hands each frame to each thread once: waits up to timeoutMs for a frame newer than the last one
// this thread was given (a preview and an application thread each see every frame). Never takes
// the device mutex, so a grab is not held up by a request another thread waits on.
CameraStatus GenICamDevice::GrabFrame(void* pBuffer, std::size_t bufferSize, std::uint32_t timeoutMs)
{
    std::uint64_t& handed = LastFrameHandedToThisThread(m_id);
    if (!m_open)
        return Done(CameraStatus::NotOpen);
    if (m_lost)
        return Done(CameraStatus::ControlLost);
    std::unique_lock frames(m_frameMutex); // m_acquiring turns false, and m_newest goes, under it
    if (pBuffer == nullptr || (m_acquiring && bufferSize < m_payloadSize))
        return Done(CameraStatus::BufferTooSmall);
    if (!m_acquiring)
        return Done(CameraStatus::Timeout); // not acquiring: no frame will come

    const bool ready = m_frameArrived.wait_for(frames, std::chrono::milliseconds(timeoutMs), [&] {
        return (m_newest != nullptr && m_newestNumber > handed) || m_lost || !m_acquiring;
    });
    if (m_lost)
        return Done(CameraStatus::ControlLost);
    if (!ready || m_newest == nullptr || m_newestNumber <= handed)
        return Done(CameraStatus::Timeout); // no new frame in time, or acquisition stopped
    // Another thread may have restarted acquisition in another image format meanwhile: the
    // frame has the size of the acquisition that delivered it.
    const std::size_t payload = m_payloadSize;
    if (bufferSize < payload)
        return Done(CameraStatus::BufferTooSmall);
    std::size_t size = 0;
    const void* data = arv_buffer_get_image_data(m_newest, &size);
    if (data == nullptr || size < payload)
        return Done(CameraStatus::Timeout); // cannot happen: complete frames were checked
    CopyFrame(pBuffer, data, payload);
    handed = m_newestNumber;
    return Done(CameraStatus::Ok);
}

std::uint64_t GenICamDevice::GetFrameCount() const
{
    std::lock_guard frames(m_frameMutex);
    return m_completed;
}

FrameStatistics GenICamDevice::GetFrameStatistics() const
{
    std::lock_guard frames(m_frameMutex);
    FrameStatistics statistics{m_completed, m_incomplete, m_lostFrames};
    statistics.packetSize = PacketSize();
    return statistics;
}

CameraStatus GenICamDevice::GetPayloadSize(std::size_t* value) const
{
    {
        // While acquiring, the size acquisition started with: no request to the device.
        std::lock_guard frames(m_frameMutex);
        if (m_open && !m_lost && m_acquiring) {
            *value = m_payloadSize;
            return Done(CameraStatus::Ok);
        }
    }
    std::lock_guard lock(m_mutex);
    *value = 0;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (m_stream != nullptr) {
        *value = m_payloadSize;
        return Done(CameraStatus::Ok);
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const FormatCode* format = nullptr;
    if (const CameraStatus s = ReadImageFormat(&width, &height, &format); s != CameraStatus::Ok)
        return Done(s);
    *value = std::size_t{width} * height * format->bytesPerPixel;
    return Done(CameraStatus::Ok);
}

} // namespace Corvane2Camera::detail
