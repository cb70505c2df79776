// The camera operations of GenICamDevice mapped onto GenICam standard features (older names as
// fallback, chosen at Open): identity, frame rate, image format, exposure, gain, trigger, digital
// I/O and status.
#include "GenICamSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2::TriggerSource;

// Trigger features apply to the trigger the selector names; this library drives the frame
// trigger, as the simulated cameras do.
CameraStatus GenICamDevice::SelectFrameTrigger()
{
    if (!m_features.triggerSelector)
        return CameraStatus::Ok;
    return WriteEnum("TriggerSelector", "FrameStart");
}

// --- identity -----------------------------------------------------------------------------------

const char* GenICamDevice::GetFirmwareVersion() const
{
    return m_firmware;
}

const char* GenICamDevice::GetUserDefinedName() const
{
    return m_userName;
}

CameraStatus GenICamDevice::SetUserDefinedName(const char* name)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (name == nullptr)
        return Done(CameraStatus::OutOfRange);
    if (!Has("DeviceUserID"))
        return Done(CameraStatus::NotSupported);
    ArvGcNode* node = arv_device_get_feature(m_device, "DeviceUserID");
    ErrorHolder error;
    const gint64 maxLength = ARV_IS_GC_STRING(node) ? arv_gc_string_get_max_length(ARV_GC_STRING(node), &error) : 0;
    if (error)
        return Done(StatusOf(error.error));
    const std::size_t length = ::strnlen(name, kMaxTextLength + 1);
    if (length > kMaxTextLength || (maxLength > 0 && static_cast<gint64>(length) > maxLength))
        return Done(CameraStatus::OutOfRange);
    arv_device_set_string_feature_value(m_device, "DeviceUserID", name, &error);
    if (error)
        return Done(StatusOf(error.error));
    m_userName = Keep(name);
    return Done(CameraStatus::Ok);
}

double GenICamDevice::GetFrameRate() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return 0.0;
    }
    double value = 0.0;
    Done(ReadNumber(m_features.frameRate, &value));
    return value;
}

CameraStatus GenICamDevice::SetFrameRate(double framesPerSecond)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (m_features.frameRate == nullptr)
        return Done(CameraStatus::NotSupported);
    // Cameras with AcquisitionFrameRateEnable ignore the rate until it is switched on.
    if (Has("AcquisitionFrameRateEnable")) {
        ErrorHolder error;
        arv_device_set_boolean_feature_value(m_device, "AcquisitionFrameRateEnable", TRUE, &error);
    }
    const CameraStatus status = WriteNumber(m_features.frameRate, framesPerSecond);
    if (status == CameraStatus::Ok && m_stream != nullptr)
        UpdateSilenceLimitLocked();
    return Done(status);
}

// --- image format -------------------------------------------------------------------------------

CameraStatus GenICamDevice::SetImageInteger(const char* feature, std::uint32_t value)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (m_stream != nullptr)
        return Done(CameraStatus::Busy);
    return Done(WriteNumber(feature, value));
}

std::uint32_t GenICamDevice::GetWidth() const
{
    return static_cast<std::uint32_t>(Number("Width"));
}
CameraStatus GenICamDevice::SetWidth(std::uint32_t width)
{
    return SetImageInteger("Width", width);
}
std::uint32_t GenICamDevice::GetHeight() const
{
    return static_cast<std::uint32_t>(Number("Height"));
}
CameraStatus GenICamDevice::SetHeight(std::uint32_t height)
{
    return SetImageInteger("Height", height);
}

std::uint32_t GenICamDevice::GetSensorWidth() const
{
    return static_cast<std::uint32_t>(Number(&Features::sensorWidth));
}

std::uint32_t GenICamDevice::GetSensorHeight() const
{
    return static_cast<std::uint32_t>(Number(&Features::sensorHeight));
}

std::uint32_t GenICamDevice::GetOffsetX() const
{
    return static_cast<std::uint32_t>(Number("OffsetX"));
}
CameraStatus GenICamDevice::SetOffsetX(std::uint32_t offsetX)
{
    return SetImageInteger("OffsetX", offsetX);
}
std::uint32_t GenICamDevice::GetOffsetY() const
{
    return static_cast<std::uint32_t>(Number("OffsetY"));
}
CameraStatus GenICamDevice::SetOffsetY(std::uint32_t offsetY)
{
    return SetImageInteger("OffsetY", offsetY);
}

PixelFormat GenICamDevice::GetPixelFormat() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return PixelFormat::Mono8;
    }
    ErrorHolder error;
    const auto code = static_cast<std::uint32_t>(arv_camera_get_pixel_format(m_camera, &error));
    if (error) {
        Done(StatusOf(error.error));
        return PixelFormat::Mono8;
    }
    const FormatCode* format = FormatOfCode(code);
    Done(format != nullptr ? CameraStatus::Ok : CameraStatus::NotSupported);
    return format != nullptr ? format->format : PixelFormat::Mono8;
}

CameraStatus GenICamDevice::SetPixelFormat(PixelFormat format)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (m_stream != nullptr)
        return Done(CameraStatus::Busy);
    const FormatCode* wanted = FormatOf(format);
    if (wanted == nullptr)
        return Done(CameraStatus::OutOfRange); // not a pixel format at all
    ErrorHolder error;
    guint count = 0;
    gint64* available = arv_camera_dup_available_pixel_formats(m_camera, &count, &error);
    if (error) {
        g_free(available);
        return Done(StatusOf(error.error));
    }
    const bool offered = available != nullptr && std::find(available, available + count,
                                                           static_cast<gint64>(wanted->code)) != available + count;
    g_free(available);
    if (!offered)
        return Done(CameraStatus::NotSupported);
    arv_camera_set_pixel_format(m_camera, wanted->code, &error);
    return Done(StatusOf(error.error));
}

// --- exposure and gain --------------------------------------------------------------------------

double GenICamDevice::GetExposureTime() const
{
    return Number(&Features::exposure);
}

CameraStatus GenICamDevice::SetExposureTime(double microseconds)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    std::string mode;
    if (ReadEnum("ExposureAuto", &mode) == CameraStatus::Ok && mode != "Off")
        return Done(CameraStatus::Busy); // the camera chooses the exposure itself
    const CameraStatus status = WriteNumber(m_features.exposure, microseconds);
    if (status == CameraStatus::Ok && m_stream != nullptr)
        UpdateSilenceLimitLocked();
    return Done(status);
}

double GenICamDevice::GetExposureTimeMin() const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    Done(UsableLocked() == CameraStatus::Ok ? Bounds(m_features.exposure, &min, &max) : UsableLocked());
    return min;
}

double GenICamDevice::GetExposureTimeMax() const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    Done(UsableLocked() == CameraStatus::Ok ? Bounds(m_features.exposure, &min, &max) : UsableLocked());
    return max;
}

bool GenICamDevice::GetAutoExposure() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return false;
    }
    std::string mode;
    Done(ReadEnum("ExposureAuto", &mode));
    return !mode.empty() && mode != "Off";
}

CameraStatus GenICamDevice::SetAutoExposure(bool enabled)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (!Has("ExposureAuto"))
        return Done(enabled ? CameraStatus::NotSupported : CameraStatus::Ok);
    return Done(WriteEnum("ExposureAuto", enabled ? "Continuous" : "Off"));
}

double GenICamDevice::GetGain() const
{
    return Number(&Features::gain);
}

CameraStatus GenICamDevice::SetGain(double gain)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    std::string mode;
    if (ReadEnum("GainAuto", &mode) == CameraStatus::Ok && mode != "Off")
        return Done(CameraStatus::Busy);
    return Done(WriteNumber(m_features.gain, gain));
}

double GenICamDevice::GetGainMin() const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    Done(UsableLocked() == CameraStatus::Ok ? Bounds(m_features.gain, &min, &max) : UsableLocked());
    return min;
}

double GenICamDevice::GetGainMax() const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    Done(UsableLocked() == CameraStatus::Ok ? Bounds(m_features.gain, &min, &max) : UsableLocked());
    return max;
}

const char* GenICamDevice::GainUnit() const
{
    return m_gainInDecibels ? "dB" : "raw";
}

CameraStatus GenICamDevice::GetAutoGain(bool* enabled) const
{
    std::lock_guard lock(m_mutex);
    if (enabled != nullptr)
        *enabled = false;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    std::string mode;
    const CameraStatus status = ReadEnum("GainAuto", &mode);
    if (enabled != nullptr)
        *enabled = !mode.empty() && mode != "Off";
    return Done(status);
}

CameraStatus GenICamDevice::SetAutoGain(bool enabled)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (!Has("GainAuto"))
        return Done(CameraStatus::NotSupported);
    return Done(WriteEnum("GainAuto", enabled ? "Continuous" : "Off"));
}

// --- trigger ------------------------------------------------------------------------------------

bool GenICamDevice::GetTriggerMode() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return false;
    }
    if (const CameraStatus s = const_cast<GenICamDevice*>(this)->SelectFrameTrigger(); s != CameraStatus::Ok) {
        Done(s);
        return false;
    }
    std::string mode;
    Done(ReadEnum("TriggerMode", &mode));
    return mode == "On";
}

CameraStatus GenICamDevice::SetTriggerMode(bool enabled)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (const CameraStatus s = SelectFrameTrigger(); s != CameraStatus::Ok)
        return Done(s);
    std::string mode;
    if (const CameraStatus s = ReadEnum("TriggerMode", &mode); s != CameraStatus::Ok)
        return Done(s);
    if (m_stream != nullptr && enabled != (mode == "On"))
        return Done(CameraStatus::Busy);
    return Done(WriteEnum("TriggerMode", enabled ? "On" : "Off"));
}

TriggerSource GenICamDevice::GetTriggerSource() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return TriggerSource::Software;
    }
    const_cast<GenICamDevice*>(this)->SelectFrameTrigger();
    std::string source;
    const CameraStatus status = ReadEnum("TriggerSource", &source);
    if (status != CameraStatus::Ok) {
        Done(status);
        return TriggerSource::Software;
    }
    if (source == "Line0")
        return Done(CameraStatus::Ok), TriggerSource::Line0;
    if (source == "Line1")
        return Done(CameraStatus::Ok), TriggerSource::Line1;
    Done(source == "Software" ? CameraStatus::Ok : CameraStatus::NotSupported);
    return TriggerSource::Software;
}

CameraStatus GenICamDevice::SetTriggerSource(TriggerSource source)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    const char* name = nullptr;
    switch (source) {
    case TriggerSource::Software:
        name = "Software";
        break;
    case TriggerSource::Line0:
        name = "Line0";
        break;
    case TriggerSource::Line1:
        name = "Line1";
        break;
    }
    if (name == nullptr)
        return Done(CameraStatus::OutOfRange);
    if (const CameraStatus s = SelectFrameTrigger(); s != CameraStatus::Ok)
        return Done(s);
    return Done(WriteEnum("TriggerSource", name));
}

CameraStatus GenICamDevice::ExecuteSoftwareTrigger()
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (!Has("TriggerSoftware"))
        return Done(CameraStatus::NotSupported);
    if (const CameraStatus s = SelectFrameTrigger(); s != CameraStatus::Ok)
        return Done(s);
    ErrorHolder error;
    arv_device_execute_command(m_device, "TriggerSoftware", &error);
    return Done(StatusOf(error.error));
}

// --- digital I/O --------------------------------------------------------------------------------

std::uint32_t GenICamDevice::GetLineCount() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return 0;
    }
    if (!Has("LineSelector")) {
        Done(CameraStatus::NotSupported);
        return 0;
    }
    ErrorHolder error;
    guint count = 0;
    const char** entries =
        arv_device_dup_available_enumeration_feature_values_as_strings(m_device, "LineSelector", &count, &error);
    g_free(entries);
    Done(StatusOf(error.error));
    return error ? 0 : count;
}

bool GenICamDevice::GetLineState(std::uint32_t line) const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return false;
    }
    const std::string name = "Line" + std::to_string(line);
    if (!Has("LineStatus")) {
        Done(CameraStatus::NotSupported);
        return false;
    }
    if (!HasEnumEntry("LineSelector", name.c_str())) {
        Done(CameraStatus::OutOfRange);
        return false;
    }
    auto* self = const_cast<GenICamDevice*>(this);
    if (const CameraStatus s = self->WriteEnum("LineSelector", name.c_str()); s != CameraStatus::Ok) {
        Done(s);
        return false;
    }
    ErrorHolder error;
    const bool high = arv_device_get_boolean_feature_value(m_device, "LineStatus", &error);
    Done(StatusOf(error.error));
    return !error && high;
}

// Output line n is the camera's user output n (UserOutputSelector = UserOutput<n>), the value a
// line takes when its LineSource is that user output.
CameraStatus GenICamDevice::SetOutputLine(std::uint32_t line, bool high)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (!Has("UserOutputValue"))
        return Done(CameraStatus::NotSupported);
    if (Has("UserOutputSelector")) {
        const std::string name = "UserOutput" + std::to_string(line);
        if (!HasEnumEntry("UserOutputSelector", name.c_str()))
            return Done(CameraStatus::OutOfRange);
        if (const CameraStatus s = WriteEnum("UserOutputSelector", name.c_str()); s != CameraStatus::Ok)
            return Done(s);
    } else if (line != 0) {
        return Done(CameraStatus::OutOfRange);
    }
    ErrorHolder error;
    arv_device_set_boolean_feature_value(m_device, "UserOutputValue", high ? TRUE : FALSE, &error);
    return Done(StatusOf(error.error));
}

// --- status -------------------------------------------------------------------------------------

double GenICamDevice::GetTemperature() const
{
    return Number("DeviceTemperature");
}

CameraStatus GenICamDevice::GetLastStatus() const
{
    return m_lastStatus;
}

} // namespace Corvane2Camera::detail
