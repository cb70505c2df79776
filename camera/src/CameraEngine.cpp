// The simulated camera's settings, acquisition clock and test-pattern renderer.
#include "CameraEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2::TriggerSource;

namespace {

// Lower bound that SetFrameRate accepts; the upper bound comes from the model.
constexpr double kMinFrameRate = 1.0;
constexpr double kGainMin = 0.0;
constexpr std::uint32_t kMinImageSide = 16;
constexpr std::uint32_t kWidthStep = 4; // keeps rows of every pixel format 4-byte aligned
constexpr std::uint32_t kHeightStep = 2;
// Lines below this number are inputs. It is also the distance from an input to the output looped
// back to it: input 0 reads output 2, input 1 reads output 3.
constexpr std::uint32_t kFirstOutputLine = 2;
// How far the diagonal pattern moves from one frame to the next, in pixels.
constexpr std::uint32_t kPatternStepPerFrame = 3;
constexpr double kAmbientTemperature = 25.0;
constexpr double kOpenTemperature = 36.0;
constexpr double kAcquisitionHeating = 4.5;

// Comparisons written so that NaN is never in range.
bool InRange(double value, double low, double high)
{
    // Both bounds are inclusive. A NaN fails both comparisons and is refused; rewriting this as
    // "not below and not above" would let NaN through into the settings.
    return value >= low && value <= high;
}

// Converts decibels to a linear amplitude factor: 0 dB gives 1, 20 dB gives 10, and 6 dB gives
// about 2.
double GainFactor(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

std::size_t BytesPerPixel(PixelFormat format)
{
    // Formats other than Mono16 count as one byte, which is enough because SetPixelFormat stores
    // only Mono8 and Mono16.
    return format == PixelFormat::Mono16 ? 2 : 1;
}

} // namespace

// The engine keeps a reference to the model, so the model must outlive it. The initial user name
// is an empty string placed in m_names, so m_userName points at a set element from the start and
// is never null. This relies on m_names being declared before m_userName.
CameraEngine::CameraEngine(const CameraModel& model)
    : m_model(model), m_settings(DefaultSettings()), m_userName(&*m_names.emplace().first)
{
}

// Fits the common defaults to the model: a model whose longest exposure is 5000 µs starts at 5000
// rather than 10000, and one limited to 20 frames per second starts at 20 rather than 30. The
// constructor and Reset both use it.
CameraEngine::Settings CameraEngine::DefaultSettings() const
{
    Settings settings;
    settings.exposure = std::clamp(kDefaultExposure, m_model.exposureMin, m_model.exposureMax);
    settings.frameRate = std::min(kDefaultFrameRate, m_model.maxFrameRate);
    return settings;
}

// Records the result for GetLastStatus and passes it through, so that an operation can end with
// "return Done(...)". The caller must hold m_mutex. Queries return their status directly and so
// leave the last status alone.
CameraStatus CameraEngine::Done(CameraStatus status) const
{
    m_lastStatus = status;
    return status;
}

// --- identity and what the model fixes --------------------------------------------------------

const char* CameraEngine::GetModelName() const
{
    // Model data is read without the mutex, here and in the getters below, because the engine
    // never changes it.
    return m_model.modelName;
}

const char* CameraEngine::GetVendorName() const
{
    return kVendorName;
}

const char* CameraEngine::GetSerialNumber() const
{
    return m_model.serialNumber;
}

const char* CameraEngine::GetFirmwareVersion() const
{
    return m_model.firmwareVersion;
}

Corvane2::ZVTGuid CameraEngine::GetGuid() const
{
    return m_model.guid;
}

const char* CameraEngine::CameraProtocol() const
{
    return "Simulated";
}

const char* CameraEngine::Address() const
{
    return "";
}

CameraStatus CameraEngine::GetSensorWidth(std::uint32_t* value) const
{
    *value = m_model.sensorWidth;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::GetSensorHeight(std::uint32_t* value) const
{
    *value = m_model.sensorHeight;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::GetExposureTimeMin(double* value) const
{
    *value = m_model.exposureMin;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::GetExposureTimeMax(double* value) const
{
    *value = m_model.exposureMax;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::GetGainMin(double* value) const
{
    *value = kGainMin;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::GetGainMax(double* value) const
{
    *value = m_model.gainMax;
    return CameraStatus::Ok;
}

const char* CameraEngine::GainUnit() const
{
    return "dB";
}

// A simulated camera has no auto gain; the refusal is no operation's result (GetLastStatus keeps).
CameraStatus CameraEngine::GetAutoGain(bool* enabled) const
{
    *enabled = false;
    return CameraStatus::NotSupported;
}

CameraStatus CameraEngine::SetAutoGain(bool)
{
    return CameraStatus::NotSupported;
}

CameraStatus CameraEngine::GetLineCount(std::uint32_t* value) const
{
    *value = kLineCount;
    return CameraStatus::Ok;
}


const char* CameraEngine::GetUserDefinedName() const
{
    std::lock_guard lock(m_mutex);
    // The pointer is used after the lock is released. That works because elements of a std::set do
    // not move and no name is ever erased from m_names.
    return m_userName->c_str();
}

CameraStatus CameraEngine::SetUserDefinedName(const char* name)
{
    std::lock_guard lock(m_mutex);
    // The null test must come first, since strnlen would read through the pointer. At most 65
    // bytes are examined: a name of 64 bytes passes, and one with no terminator within 65 bytes is
    // refused without reading further.
    if (name == nullptr || ::strnlen(name, kMaxUserNameLength + 1) > kMaxUserNameLength)
        return Done(CameraStatus::OutOfRange);
    // emplace returns the existing element when the name was used before, so switching between the
    // same few names does not make the set grow.
    m_userName = &*m_names.emplace(name).first;
    return Done(CameraStatus::Ok);
}

// --- connection -------------------------------------------------------------------------------

CameraStatus CameraEngine::Open()
{
    std::lock_guard lock(m_mutex);
    // Opening a camera that is already open succeeds and changes nothing, so a running acquisition
    // and its frame count go on.
    if (!m_open) {
        m_open = true;
        m_frameBase = 0;
        m_framesAtStart = 0;
        // Tells GrabFrame that numbering starts again. Without it, a thread that was last handed
        // frame 50 would see no new frame until the count passed 50 again.
        ++m_epoch;
    }
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::Close()
{
    std::lock_guard lock(m_mutex);
    // Stopping first freezes the frame count, which GetFrameCount goes on reporting until the next
    // Open. Settings survive closing as well. Closing a closed camera is harmless and returns Ok.
    StopLocked(Clock::now());
    m_open = false;
    m_frameDelivered.notify_all(); // a waiting GrabFrame gives up with NotOpen
    return Done(CameraStatus::Ok);
}

bool CameraEngine::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool CameraEngine::IsControlLost() const
{
    return false; // a simulated camera always answers
}

CameraStatus CameraEngine::Reset()
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return Done(CameraStatus::NotOpen);
    StopLocked(Clock::now());
    // Puts all settings back, including output lines, which go low; only a rising edge can
    // trigger, so this delivers no frame. The camera stays open and keeps its user-defined name,
    // which is not part of Settings.
    m_settings = DefaultSettings();
    m_frameBase = 0;
    m_framesAtStart = 0;
    ++m_epoch;
    return Done(CameraStatus::Ok);
}

// --- acquisition ------------------------------------------------------------------------------

std::uint64_t CameraEngine::FrameCountLocked(Clock::time_point now) const
{
    // When stopped or triggered, time delivers no frames and the base alone is the count.
    if (!m_acquiring || m_settings.triggerMode)
        return m_frameBase;
    const double elapsed = std::chrono::duration<double>(now - m_frameClockStart).count();
    return m_frameBase + static_cast<std::uint64_t>(std::floor(elapsed * m_settings.frameRate));
}

// Folds the frames delivered so far into the base so that the clock can restart (at a new rate)
// without the count going back.
void CameraEngine::RestartFrameClockLocked(Clock::time_point now)
{
    // The base must be updated before the clock start, because the count is computed from the old
    // start. The unfinished part of a frame period is dropped: after 0.05 s at 30 frames per
    // second, one frame is folded in and the next is due a full period from now.
    m_frameBase = FrameCountLocked(now);
    m_frameClockStart = now;
}

void CameraEngine::StopLocked(Clock::time_point now)
{
    if (!m_acquiring)
        return;
    // The count must be taken while m_acquiring is still true; afterwards FrameCountLocked ignores
    // the elapsed time and the frames of this run would vanish from the count.
    m_frameBase = FrameCountLocked(now);
    m_acquiring = false;
}

CameraStatus CameraEngine::StartAcquisition()
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return Done(CameraStatus::NotOpen);
    // A second start during an acquisition returns Ok without restarting the clock or the
    // numbering.
    if (!m_acquiring) {
        // Taken before the increment below, so that the first frame counts as new. If the base is
        // 10, a free-running start sets this to 10 and the base to 11, and GrabFrame can deliver
        // frame 11 at once. In trigger mode both stay at 10 until a trigger arrives.
        m_framesAtStart = m_frameBase;
        if (!m_settings.triggerMode)
            ++m_frameBase; // a free-running camera delivers its first frame at once
        m_frameClockStart = Clock::now();
        m_acquiring = true;
        // Wakes threads that called GrabFrame before the acquisition started; they wait for a
        // start as well as for a frame.
        m_frameDelivered.notify_all();
    }
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::StopAcquisition()
{
    std::lock_guard lock(m_mutex);
    // Waiting GrabFrame calls are not ended by a stop: they wait on for a new acquisition until
    // their timeout.
    StopLocked(Clock::now());
    return Done(CameraStatus::Ok);
}

bool CameraEngine::IsAcquiring() const
{
    std::lock_guard lock(m_mutex);
    return m_acquiring;
}

std::size_t CameraEngine::PayloadSizeLocked() const
{
    // Widening the first factor makes the whole product std::size_t arithmetic. The default 320 ×
    // 240 image takes 76800 bytes in Mono8 and 153600 in Mono16.
    return std::size_t{m_settings.width} * m_settings.height * BytesPerPixel(m_settings.pixelFormat);
}

CameraStatus CameraEngine::GrabFrame(void* pBuffer, std::size_t bufferSize, std::uint32_t timeoutMs)
{
    // A unique_lock is needed because the condition variable releases it while waiting and the
    // rendering below runs after an early unlock.
    std::unique_lock lock(m_mutex);
    if (!m_open)
        return Done(CameraStatus::NotOpen);
    if (pBuffer == nullptr || bufferSize < PayloadSizeLocked())
        return Done(CameraStatus::BufferTooSmall);

    // Wait (with the mutex released) until this acquisition has delivered a frame newer than the
    // last one handed to this thread: each thread is handed each frame once. A free-running
    // camera's next frame is due at a known time, so the wait ends then rather than at the timeout.
    struct Handed {
        std::uint64_t epoch = 0;
        std::uint64_t frame = 0;
    };
    // Being thread-local, the map needs no lock of its own, and the engine as key lets one thread
    // grab from several cameras independently. The reference taken next stays valid when other
    // engines are added, as unordered_map does not move its elements.
    thread_local std::unordered_map<const CameraEngine*, Handed> handedToThisThread;
    Handed& handed = handedToThisThread[this]; // the simulated cameras live until exit
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ready = false;
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Checked on every pass because the camera may be closed and reopened, or reset, during
        // the wait. A new entry has epoch 0, which the first Open already makes out of date.
        if (handed.epoch != m_epoch)
            handed = Handed{m_epoch, 0};
        // The larger of the two numbers is the limit, so frames left over from an earlier
        // acquisition are not delivered after a restart. If this thread last got frame 5, the
        // previous run ended at 10 and a free-running one starts, the thread gets 11 or later.
        ready = m_open && m_acquiring && FrameCountLocked(now) > std::max(handed.frame, m_framesAtStart);
        // Readiness is evaluated before the deadline counts, so a timeout of 0 works as a poll
        // that still returns a frame already available.
        if (!m_open || ready || now >= deadline)
            break;
        Clock::time_point wake = deadline;
        if (m_acquiring && !m_settings.triggerMode && m_settings.frameRate > 0.0) {
            const double elapsed = std::chrono::duration<double>(now - m_frameClockStart).count();
            // Time of the next frame in seconds after the clock start. At 30 frames per second
            // with 0.05 s elapsed, this is (floor(1.5) + 1) / 30, about 0.067 s. Counting from the
            // fixed start keeps rounding errors from adding up.
            const double next = (std::floor(elapsed * m_settings.frameRate) + 1.0) / m_settings.frameRate;
            wake = std::min(wake, m_frameClockStart + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(next)));
        }
        // An early or spurious wake-up does no harm, since the loop evaluates everything afresh.
        m_frameDelivered.wait_until(lock, wake);
    }
    if (!m_open)
        return Done(CameraStatus::NotOpen);
    if (!ready)
        return Done(CameraStatus::Timeout);
    // The format may have changed while no acquisition was running and this call waited.
    if (bufferSize < PayloadSizeLocked())
        return Done(CameraStatus::BufferTooSmall);

    // Takes the newest frame rather than the next one, so a slow caller skips frames: if it had
    // frame 5 and the count is now 9, it gets 9 and never sees 6 to 8.
    const std::uint64_t frame = FrameCountLocked(Clock::now());
    handed.frame = frame;
    const Settings settings = m_settings;
    const double exposure = EffectiveExposureLocked();
    // Must precede the unlock, because m_lastStatus is guarded by the mutex.
    Done(CameraStatus::Ok);
    lock.unlock(); // render from the snapshot without holding up other callers

    // The default exposure at 0 dB gives a scale of 0.5, so the ramp peaks at half of full scale.
    // Doubling the exposure or adding about 6 dB brings it to 1.0; beyond that the bright end
    // saturates.
    const double scale = exposure * GainFactor(settings.gain) / (2.0 * kDefaultExposure);
    // The pattern repeats every 256 pixels, so only the remainder matters: frame 100 gives 300 %
    // 256 = 44.
    const std::uint32_t shift = static_cast<std::uint32_t>((frame * kPatternStepPerFrame) % 256);
    // A diagonal ramp (period 256 pixels) that moves with the frame number; its brightness is
    // proportional to exposure time × linear gain and saturates at full scale.
    auto* out = static_cast<unsigned char*>(pBuffer);
    if (settings.pixelFormat == PixelFormat::Mono16) {
        std::uint16_t lut[256];
        // The factor 257 stretches 0..255 to the full 16-bit range, as 255 × 257 = 65535. The
        // limit is applied before the cast, since converting a larger double to this type would be
        // undefined.
        for (int p = 0; p < 256; ++p)
            lut[p] = static_cast<std::uint16_t>(std::min(65535.0, std::round(p * 257 * scale)));
        for (std::uint32_t y = 0; y < settings.height; ++y) {
            // Adding the offsets ties the pattern to sensor positions: moving the image window
            // shows another part of the same ramp instead of carrying the ramp along.
            const std::uint32_t row = settings.offsetX + settings.offsetY + y + shift;
            for (std::uint32_t x = 0; x < settings.width; ++x) {
                const std::uint16_t v = lut[(row + x) & 0xFF];
                *out++ = static_cast<unsigned char>(v & 0xFF); // little-endian samples
                *out++ = static_cast<unsigned char>(v >> 8);
            }
        }
    } else {
        unsigned char lut[256];
        // At the default scale of 0.5, entry 255 becomes round(127.5) = 128; at a scale of 4,
        // every entry from 64 up is limited to 255.
        for (int p = 0; p < 256; ++p)
            lut[p] = static_cast<unsigned char>(std::min(255.0, std::round(p * scale)));
        for (std::uint32_t y = 0; y < settings.height; ++y) {
            const std::uint32_t row = settings.offsetX + settings.offsetY + y + shift;
            for (std::uint32_t x = 0; x < settings.width; ++x)
                *out++ = lut[(row + x) & 0xFF];
        }
    }
    return CameraStatus::Ok;
}

std::uint64_t CameraEngine::GetFrameCount() const
{
    std::lock_guard lock(m_mutex);
    return FrameCountLocked(Clock::now());
}

// A simulated camera loses no frame.
FrameStatistics CameraEngine::GetFrameStatistics() const
{
    FrameStatistics statistics;
    // GetFrameCount takes the mutex itself, so it must not be held here: std::mutex is not
    // recursive.
    statistics.completed = GetFrameCount();
    return statistics;
}

CameraStatus CameraEngine::GetPayloadSize(std::size_t* value) const
{
    std::lock_guard lock(m_mutex);
    *value = PayloadSizeLocked();
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::GetFrameRate(double* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.frameRate;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetFrameRate(double framesPerSecond)
{
    std::lock_guard lock(m_mutex);
    if (!InRange(framesPerSecond, kMinFrameRate, m_model.maxFrameRate))
        return Done(CameraStatus::OutOfRange);
    // Must happen before the rate changes. Otherwise the time already elapsed would be multiplied
    // by the new rate, and the count would jump forwards or backwards.
    RestartFrameClockLocked(Clock::now());
    m_settings.frameRate = framesPerSecond;
    return Done(CameraStatus::Ok);
}

// --- image format -----------------------------------------------------------------------------

CameraStatus CameraEngine::GetWidth(std::uint32_t* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.width;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetWidth(std::uint32_t width)
{
    std::lock_guard lock(m_mutex);
    if (m_acquiring)
        return Done(CameraStatus::Busy);
    // The limit applies to offset plus width, so a large offset must be lowered before the image
    // can be widened: on a sensor 640 pixels wide with an offset of 320, a width of 324 is
    // refused. The 64-bit sum cannot wrap round.
    if (width < kMinImageSide || width % kWidthStep != 0 ||
        std::uint64_t{m_settings.offsetX} + width > m_model.sensorWidth)
        return Done(CameraStatus::OutOfRange);
    m_settings.width = width;
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::GetHeight(std::uint32_t* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.height;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetHeight(std::uint32_t height)
{
    std::lock_guard lock(m_mutex);
    if (m_acquiring)
        return Done(CameraStatus::Busy);
    // Same rule as for the width, but in steps of 2 rows.
    if (height < kMinImageSide || height % kHeightStep != 0 ||
        std::uint64_t{m_settings.offsetY} + height > m_model.sensorHeight)
        return Done(CameraStatus::OutOfRange);
    m_settings.height = height;
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::GetOffsetX(std::uint32_t* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.offsetX;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetOffsetX(std::uint32_t offsetX)
{
    std::lock_guard lock(m_mutex);
    if (m_acquiring)
        return Done(CameraStatus::Busy);
    // Zero is allowed here. The argument is widened before adding, so an offset near the 32-bit
    // limit cannot wrap to a small sum and pass the check.
    if (offsetX % kWidthStep != 0 || std::uint64_t{offsetX} + m_settings.width > m_model.sensorWidth)
        return Done(CameraStatus::OutOfRange);
    m_settings.offsetX = offsetX;
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::GetOffsetY(std::uint32_t* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.offsetY;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetOffsetY(std::uint32_t offsetY)
{
    std::lock_guard lock(m_mutex);
    if (m_acquiring)
        return Done(CameraStatus::Busy);
    // The current height must still fit below the new offset, so moving a full-height image down
    // requires reducing the height first.
    if (offsetY % kHeightStep != 0 || std::uint64_t{offsetY} + m_settings.height > m_model.sensorHeight)
        return Done(CameraStatus::OutOfRange);
    m_settings.offsetY = offsetY;
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::GetPixelFormat(PixelFormat* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.pixelFormat;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetPixelFormat(PixelFormat format)
{
    std::lock_guard lock(m_mutex);
    if (m_acquiring)
        return Done(CameraStatus::Busy);
    // The switch has no default, so a number outside the enumeration, which a cast can produce,
    // falls through to OutOfRange, while a known colour format gets NotSupported.
    switch (format) {
    case PixelFormat::Mono8:
    case PixelFormat::Mono16:
        m_settings.pixelFormat = format;
        return Done(CameraStatus::Ok);
    case PixelFormat::Rgb8:
    case PixelFormat::BayerRG8:
    case PixelFormat::BayerGR8:
    case PixelFormat::BayerGB8:
    case PixelFormat::BayerBG8:
        return Done(CameraStatus::NotSupported); // the simulation renders monochrome only
    }
    return Done(CameraStatus::OutOfRange); // not a pixel format at all
}

// --- exposure and gain ------------------------------------------------------------------------

// Auto exposure aims at the brightness of the default exposure at 0 dB.
double CameraEngine::EffectiveExposureLocked() const
{
    // With auto exposure on, the stored exposure is left untouched and the value is computed from
    // the gain at each call, so a gain change takes effect at once.
    if (!m_settings.autoExposure)
        return m_settings.exposure;
    // Exposure times linear gain stays constant: at 20 dB the factor is 10, giving 1000 µs instead
    // of 10000. Once the model's limits cut in, brightness does change with the gain.
    return std::clamp(kDefaultExposure / GainFactor(m_settings.gain), m_model.exposureMin, m_model.exposureMax);
}

CameraStatus CameraEngine::GetExposureTime(double* value) const
{
    std::lock_guard lock(m_mutex);
    *value = EffectiveExposureLocked();
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetExposureTime(double microseconds)
{
    std::lock_guard lock(m_mutex);
    if (m_settings.autoExposure)
        return Done(CameraStatus::Busy); // the camera chooses the exposure itself
    if (!InRange(microseconds, m_model.exposureMin, m_model.exposureMax))
        return Done(CameraStatus::OutOfRange);
    m_settings.exposure = microseconds;
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::GetAutoExposure(bool* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.autoExposure;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetAutoExposure(bool enabled)
{
    std::lock_guard lock(m_mutex);
    // Runs before the flag is cleared, because EffectiveExposureLocked returns the old manual
    // value once auto exposure is off.
    if (m_settings.autoExposure && !enabled)
        m_settings.exposure = EffectiveExposureLocked(); // keep what auto exposure chose
    m_settings.autoExposure = enabled;
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::GetGain(double* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.gain;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetGain(double decibels)
{
    std::lock_guard lock(m_mutex);
    if (!InRange(decibels, kGainMin, m_model.gainMax))
        return Done(CameraStatus::OutOfRange);
    m_settings.gain = decibels;
    return Done(CameraStatus::Ok);
}

// --- trigger ----------------------------------------------------------------------------------

CameraStatus CameraEngine::GetTriggerMode(bool* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.triggerMode;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetTriggerMode(bool enabled)
{
    std::lock_guard lock(m_mutex);
    // Setting the mode it already has is accepted while acquiring. A real change is refused, also
    // because FrameCountLocked reads the base differently in each mode: switching a free-running
    // camera would drop its elapsed frames from the count.
    if (m_acquiring && enabled != m_settings.triggerMode)
        return Done(CameraStatus::Busy);
    m_settings.triggerMode = enabled;
    return Done(CameraStatus::Ok);
}

CameraStatus CameraEngine::GetTriggerSource(TriggerSource* value) const
{
    std::lock_guard lock(m_mutex);
    *value = m_settings.triggerSource;
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetTriggerSource(TriggerSource source)
{
    std::lock_guard lock(m_mutex);
    // Unlike the trigger mode, the source may change during an acquisition; the next trigger is
    // compared with the new source.
    switch (source) {
    case TriggerSource::Software:
    case TriggerSource::Line0:
    case TriggerSource::Line1:
        m_settings.triggerSource = source;
        return Done(CameraStatus::Ok);
    }
    return Done(CameraStatus::OutOfRange);
}

// Delivers one frame if a triggered acquisition is listening to `source`.
void CameraEngine::TriggerLocked(TriggerSource source)
{
    // A trigger that does not match is ignored without an error, so an output line can be switched
    // at any time while the camera is open. The caller must hold m_mutex.
    if (m_open && m_acquiring && m_settings.triggerMode && m_settings.triggerSource == source) {
        ++m_frameBase;
        // All waiters are woken because each thread may receive the same frame.
        m_frameDelivered.notify_all();
    }
}

CameraStatus CameraEngine::ExecuteSoftwareTrigger()
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return Done(CameraStatus::NotOpen);
    // A trigger that would deliver no frame is refused rather than silently dropped.
    if (!m_acquiring || !m_settings.triggerMode || m_settings.triggerSource != TriggerSource::Software)
        return Done(CameraStatus::NotSupported);
    TriggerLocked(TriggerSource::Software);
    return Done(CameraStatus::Ok);
}

// --- digital I/O ------------------------------------------------------------------------------

CameraStatus CameraEngine::GetLineState(std::uint32_t line, bool* high) const
{
    std::lock_guard lock(m_mutex);
    *high = false;
    if (line >= kLineCount)
        return CameraStatus::OutOfRange;
    // Inputs 0 and 1 read the outputs 2 and 3 looped back to them.
    *high = m_settings.outputs[line < kFirstOutputLine ? line + kFirstOutputLine : line];
    return CameraStatus::Ok;
}

CameraStatus CameraEngine::SetOutputLine(std::uint32_t line, bool high)
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return Done(CameraStatus::NotOpen);
    if (line >= kLineCount)
        return Done(CameraStatus::OutOfRange);
    if (line < kFirstOutputLine)
        return Done(CameraStatus::NotSupported); // an input line
    // The edge is worked out before the new level is stored. Setting a line that is already high
    // is no edge, so it must go low before it can trigger again.
    const bool rising = high && !m_settings.outputs[line];
    m_settings.outputs[line] = high;
    if (rising)
        TriggerLocked(line == kFirstOutputLine ? TriggerSource::Line0 : TriggerSource::Line1);
    return Done(CameraStatus::Ok);
}

// --- status -----------------------------------------------------------------------------------

CameraStatus CameraEngine::GetTemperature(double* value) const
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        *value = kAmbientTemperature;
    else
        *value = kOpenTemperature + (m_acquiring ? kAcquisitionHeating : 0.0);
    return CameraStatus::Ok;
}

// Does not go through Done, so reading the last status leaves it as it was.
CameraStatus CameraEngine::GetLastStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_lastStatus;
}

} // namespace Corvane2Camera::detail
