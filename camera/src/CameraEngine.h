// The behaviour of one simulated camera, shared by every camera class of this library.
//
// A CameraEngine holds a camera's settings and acquisition state behind one mutex, so that a
// managed UI thread and native threads may drive the same camera at once. Frames are not produced
// by a thread: while acquiring, the frame count follows the time elapsed since the start (or the
// triggers received), and GrabFrame renders the newest frame on demand from its number and the
// current settings. GrabFrame hands each frame to each thread once and waits for a newer one, as
// a real camera's does.
#pragma once

#include <Corvane2/CameraBase.h>

#include "CameraOperations.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace Corvane2Camera::detail {

/// What a camera model is: fixed identity and capabilities.
struct CameraModel {
    const char* modelName;
    const char* serialNumber;
    const char* firmwareVersion;
    Corvane2::ZVTGuid guid;
    std::uint32_t sensorWidth;
    std::uint32_t sensorHeight;
    double maxFrameRate; // frames per second
    double exposureMin;  // microseconds
    double exposureMax;
    double gainMax; // decibels; the minimum is 0 dB for every model
};

inline constexpr const char* kVendorName = "Corvane Imaging";

/// Rules every simulated camera follows:
/// - Settings (exposure, gain, frame rate, trigger, image format, user-defined name) can be read
///   and changed whether the camera is open or not. A value outside its range is refused with
///   OutOfRange and the setting keeps its value.
/// - The image format (size, offsets, pixel format) and the trigger mode cannot change while
///   acquiring (Busy): the payload of frames being delivered would change under the caller.
/// - Acquisition, grabbing, the software trigger, output lines and Reset need an open camera
///   (NotOpen); acquisition does not open the camera by itself. Close stops acquisition.
/// - Free-running acquisition delivers its first frame at the start, then one every 1/frame-rate
///   seconds. In trigger mode a frame is delivered for each trigger from the selected source:
///   ExecuteSoftwareTrigger for Software, a rising edge on input line 0 or 1 for Line0/Line1.
/// - Digital I/O: lines 0 and 1 are inputs, 2 and 3 outputs; output 2 is looped back to input 0
///   and output 3 to input 1, so a camera can trigger itself from its own outputs.
/// - The frame count counts the frames delivered since the camera was last opened or reset.
/// - GetLastStatus is the result of the camera's most recent operation that returns a status.
class CameraEngine {
public:
    static constexpr double kDefaultExposure = 10000.0; // microseconds
    static constexpr double kDefaultFrameRate = 30.0;
    static constexpr std::uint32_t kDefaultWidth = 320;
    static constexpr std::uint32_t kDefaultHeight = 240;
    static constexpr std::uint32_t kLineCount = 4;
    static constexpr std::size_t kMaxUserNameLength = 64;

    explicit CameraEngine(const CameraModel& model);
    CameraEngine(const CameraEngine&) = delete;
    CameraEngine& operator=(const CameraEngine&) = delete;

    const CameraModel& Model() const { return m_model; }

    // Every camera operation (CameraOperations.h). The texts stay valid for the life of the
    // engine, GetUserDefinedName's even after the name changes again. Queries change no last
    // status; a simulated camera has no auto gain (NotSupported) and loses no frame.
    CORVANE2CAMERA_BACKEND_OPERATIONS

private:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        double exposure = kDefaultExposure;
        bool autoExposure = false;
        double gain = 0.0;
        double frameRate = kDefaultFrameRate;
        std::uint32_t width = kDefaultWidth;
        std::uint32_t height = kDefaultHeight;
        std::uint32_t offsetX = 0;
        std::uint32_t offsetY = 0;
        Corvane2::PixelFormat pixelFormat = Corvane2::PixelFormat::Mono8;
        bool triggerMode = false;
        Corvane2::TriggerSource triggerSource = Corvane2::TriggerSource::Software;
        bool outputs[kLineCount] = {};
    };

    Settings DefaultSettings() const;
    Corvane2::CameraStatus Done(Corvane2::CameraStatus status) const;
    std::uint64_t FrameCountLocked(Clock::time_point now) const;
    void RestartFrameClockLocked(Clock::time_point now);
    void StopLocked(Clock::time_point now);
    void TriggerLocked(Corvane2::TriggerSource source);
    double EffectiveExposureLocked() const;
    std::size_t PayloadSizeLocked() const;

    const CameraModel& m_model;
    mutable std::mutex m_mutex;
    std::condition_variable m_frameDelivered;
    Settings m_settings;
    bool m_open = false;
    bool m_acquiring = false;
    // Frame bookkeeping. Free-running: FrameCountLocked() = m_frameBase + floor(elapsed since
    // m_frameClockStart × frame rate). Triggered: m_frameBase counts the triggers.
    std::uint64_t m_frameBase = 0;
    std::uint64_t m_framesAtStart = 0;
    std::uint64_t m_epoch = 0; // counts Open and Reset, which restart the frame numbers
    Clock::time_point m_frameClockStart{};
    // Every name ever set, so that a text handed out stays valid while another thread renames.
    std::set<std::string> m_names;
    const std::string* m_userName;
    mutable Corvane2::CameraStatus m_lastStatus = Corvane2::CameraStatus::Ok;
};

} // namespace Corvane2Camera::detail
