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

namespace {

// A number that `read` gives as a double, handed out as the operation's type.
template <class T, class Read>
CameraStatus As(T* value, Read read)
{
    double number = 0.0;
    const CameraStatus status = read(&number);
    *value = static_cast<T>(number);
    return status;
}

} // namespace

// --- identity -----------------------------------------------------------------------------------

const char* GenICamDevice::GetModelName() const
{
    return m_info.model.c_str();
}

const char* GenICamDevice::GetVendorName() const
{
    return m_info.vendor.c_str();
}

const char* GenICamDevice::GetSerialNumber() const
{
    return m_info.serial.c_str();
}

Corvane2::ZVTGuid GenICamDevice::GetGuid() const
{
    return m_guid;
}

const char* GenICamDevice::CameraProtocol() const
{
    return m_info.protocol == Protocol::GigEVision ? "GigE Vision" : "USB3 Vision";
}

const char* GenICamDevice::Address() const
{
    return m_addressText;
}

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

CameraStatus GenICamDevice::GetFrameRate(double* value) const
{
    return Number(&Features::frameRate, value);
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

CameraStatus GenICamDevice::GetWidth(std::uint32_t* value) const
{
    return As(value, [&](double* number) { return Number("Width", number); });
}
CameraStatus GenICamDevice::SetWidth(std::uint32_t width)
{
    return SetImageInteger("Width", width);
}
CameraStatus GenICamDevice::GetHeight(std::uint32_t* value) const
{
    return As(value, [&](double* number) { return Number("Height", number); });
}
CameraStatus GenICamDevice::SetHeight(std::uint32_t height)
{
    return SetImageInteger("Height", height);
}

CameraStatus GenICamDevice::GetSensorWidth(std::uint32_t* value) const
{
    return As(value, [&](double* number) { return Number(&Features::sensorWidth, number); });
}

CameraStatus GenICamDevice::GetSensorHeight(std::uint32_t* value) const
{
    return As(value, [&](double* number) { return Number(&Features::sensorHeight, number); });
}

CameraStatus GenICamDevice::GetOffsetX(std::uint32_t* value) const
{
    return As(value, [&](double* number) { return Number("OffsetX", number); });
}
CameraStatus GenICamDevice::SetOffsetX(std::uint32_t offsetX)
{
    return SetImageInteger("OffsetX", offsetX);
}
CameraStatus GenICamDevice::GetOffsetY(std::uint32_t* value) const
{
    return As(value, [&](double* number) { return Number("OffsetY", number); });
}
CameraStatus GenICamDevice::SetOffsetY(std::uint32_t offsetY)
{
    return SetImageInteger("OffsetY", offsetY);
}

CameraStatus GenICamDevice::GetPixelFormat(PixelFormat* value) const
{
    std::lock_guard lock(m_mutex);
    *value = PixelFormat::Mono8;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    const FormatCode* format = nullptr;
    if (const CameraStatus s = ReadFormat(&format); s != CameraStatus::Ok)
        return Done(s);
    *value = format->format;
    return Done(CameraStatus::Ok);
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

CameraStatus GenICamDevice::GetExposureTime(double* value) const
{
    return Number(&Features::exposure, value);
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

CameraStatus GenICamDevice::GetExposureTimeMin(double* value) const
{
    return Bound(&Features::exposure, false, value);
}

CameraStatus GenICamDevice::GetExposureTimeMax(double* value) const
{
    return Bound(&Features::exposure, true, value);
}

CameraStatus GenICamDevice::GetAutoExposure(bool* enabled) const
{
    std::lock_guard lock(m_mutex);
    *enabled = false;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    std::string mode;
    const CameraStatus status = ReadEnum("ExposureAuto", &mode);
    *enabled = !mode.empty() && mode != "Off";
    return Done(status);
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

CameraStatus GenICamDevice::GetGain(double* value) const
{
    return Number(&Features::gain, value);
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

CameraStatus GenICamDevice::GetGainMin(double* value) const
{
    return Bound(&Features::gain, false, value);
}

CameraStatus GenICamDevice::GetGainMax(double* value) const
{
    return Bound(&Features::gain, true, value);
}

const char* GenICamDevice::GainUnit() const
{
    return m_gainInDecibels ? "dB" : "raw";
}

CameraStatus GenICamDevice::GetAutoGain(bool* enabled) const
{
    std::lock_guard lock(m_mutex);
    *enabled = false;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    std::string mode;
    const CameraStatus status = ReadEnum("GainAuto", &mode);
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

CameraStatus GenICamDevice::GetTriggerMode(bool* enabled) const
{
    std::lock_guard lock(m_mutex);
    *enabled = false;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (const CameraStatus s = const_cast<GenICamDevice*>(this)->SelectFrameTrigger(); s != CameraStatus::Ok)
        return Done(s);
    std::string mode;
    const CameraStatus status = ReadEnum("TriggerMode", &mode);
    *enabled = mode == "On";
    return Done(status);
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

CameraStatus GenICamDevice::GetTriggerSource(TriggerSource* value) const
{
    std::lock_guard lock(m_mutex);
    *value = TriggerSource::Software;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    const_cast<GenICamDevice*>(this)->SelectFrameTrigger();
    std::string source;
    if (const CameraStatus status = ReadEnum("TriggerSource", &source); status != CameraStatus::Ok)
        return Done(status);
    if (source == "Line0")
        *value = TriggerSource::Line0;
    else if (source == "Line1")
        *value = TriggerSource::Line1;
    else if (source != "Software")
        return Done(CameraStatus::NotSupported);
    return Done(CameraStatus::Ok);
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

CameraStatus GenICamDevice::GetLineCount(std::uint32_t* value) const
{
    std::lock_guard lock(m_mutex);
    *value = 0;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (!Has("LineSelector"))
        return Done(CameraStatus::NotSupported);
    ErrorHolder error;
    guint count = 0;
    const char** entries =
        arv_device_dup_available_enumeration_feature_values_as_strings(m_device, "LineSelector", &count, &error);
    g_free(entries);
    if (!error)
        *value = count;
    return Done(StatusOf(error.error));
}

CameraStatus GenICamDevice::GetLineState(std::uint32_t line, bool* high) const
{
    std::lock_guard lock(m_mutex);
    *high = false;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    const std::string name = "Line" + std::to_string(line);
    if (!Has("LineStatus"))
        return Done(CameraStatus::NotSupported);
    if (!HasEnumEntry("LineSelector", name.c_str()))
        return Done(CameraStatus::OutOfRange);
    auto* self = const_cast<GenICamDevice*>(this);
    if (const CameraStatus s = self->WriteEnum("LineSelector", name.c_str()); s != CameraStatus::Ok)
        return Done(s);
    ErrorHolder error;
    const bool value = arv_device_get_boolean_feature_value(m_device, "LineStatus", &error);
    *high = !error && value;
    return Done(StatusOf(error.error));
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

CameraStatus GenICamDevice::GetTemperature(double* value) const
{
    return Number("DeviceTemperature", value);
}

CameraStatus GenICamDevice::GetLastStatus() const
{
    return m_lastStatus;
}

} // namespace Corvane2Camera::detail
