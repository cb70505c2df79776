// GenICam feature access for GenICamDevice: typed reads and range-checked writes of named
// features, and the status each Aravis error stands for. Every function here runs with the
// device's mutex held and the device usable.
#include "GenICamSupport.h"

#include <cmath>
#include <cstring>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2::TriggerSource;

const char* GenICamDevice::Keep(const std::string& text) const
{
    std::lock_guard texts(m_textMutex);
    return m_texts.insert(text).first->c_str();
}

CameraStatus GenICamDevice::Done(CameraStatus status) const
{
    m_lastStatus = status;
    return status;
}

CameraStatus GenICamDevice::UsableLocked() const
{
    if (!m_open)
        return CameraStatus::NotOpen;
    if (m_lost)
        return CameraStatus::ControlLost;
    return CameraStatus::Ok;
}

CameraStatus StatusOfError(const GError* error)
{
    if (error == nullptr)
        return CameraStatus::Ok;
    if (error->domain == ARV_DEVICE_ERROR) {
        switch (error->code) {
        case ARV_DEVICE_ERROR_TIMEOUT:
        case ARV_DEVICE_ERROR_NOT_CONNECTED:
        case ARV_DEVICE_ERROR_TRANSFER_ERROR:
            return CameraStatus::ControlLost;
        case ARV_DEVICE_ERROR_PROTOCOL_ERROR_BUSY:
        case ARV_DEVICE_ERROR_PROTOCOL_ERROR_ACCESS_DENIED:
        case ARV_DEVICE_ERROR_PROTOCOL_ERROR_WRITE_PROTECT:
        case ARV_DEVICE_ERROR_NOT_CONTROLLER:
            return CameraStatus::Busy;
        case ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_PARAMETER:
            return CameraStatus::OutOfRange;
        default:
            return CameraStatus::NotSupported;
        }
    }
    if (error->domain == ARV_GC_ERROR) {
        switch (error->code) {
        case ARV_GC_ERROR_OUT_OF_RANGE:
        case ARV_GC_ERROR_INVALID_LENGTH:
        case ARV_GC_ERROR_ENUM_ENTRY_NOT_FOUND:
            return CameraStatus::OutOfRange;
        case ARV_GC_ERROR_READ_ONLY:
            return CameraStatus::Busy;
        default:
            return CameraStatus::NotSupported;
        }
    }
    return CameraStatus::NotSupported;
}

// A request that found the camera no longer answering marks control as lost.
CameraStatus GenICamDevice::StatusOf(GError* error) const
{
    const CameraStatus status = StatusOfError(error);
    if (status == CameraStatus::ControlLost)
        const_cast<GenICamDevice*>(this)->MarkLost();
    return status;
}

// --- feature access (m_mutex held, device usable) ----------------------------------------------
// Once control loss is known (an earlier request of the same operation, or the heartbeat), none of
// these asks the camera again: each further request would only wait out another timeout.

bool GenICamDevice::Has(const char* feature) const
{
    if (feature == nullptr || m_device == nullptr || m_lost)
        return false;
    ErrorHolder error;
    return arv_device_is_feature_available(m_device, feature, &error) && !error;
}

bool GenICamDevice::IsFloat(const char* feature) const
{
    ArvGcNode* node = arv_device_get_feature(m_device, feature);
    return node != nullptr && ARV_IS_GC_FLOAT(node);
}

CameraStatus GenICamDevice::ReadFormat(const FormatCode** format) const
{
    *format = nullptr;
    ErrorHolder error;
    const auto code = static_cast<std::uint32_t>(arv_camera_get_pixel_format(m_camera, &error));
    if (error)
        return StatusOf(error.error);
    *format = FormatOfCode(code);
    return *format != nullptr ? CameraStatus::Ok : CameraStatus::NotSupported;
}

CameraStatus GenICamDevice::ReadImageFormat(std::uint32_t* width, std::uint32_t* height,
                                            const FormatCode** format) const
{
    double w = 0.0;
    double h = 0.0;
    if (const CameraStatus s = ReadNumber("Width", &w); s != CameraStatus::Ok)
        return s;
    if (const CameraStatus s = ReadNumber("Height", &h); s != CameraStatus::Ok)
        return s;
    *width = static_cast<std::uint32_t>(w);
    *height = static_cast<std::uint32_t>(h);
    return ReadFormat(format);
}

CameraStatus GenICamDevice::ReadNumber(const char* feature, double* value) const
{
    *value = 0.0;
    if (m_lost)
        return CameraStatus::ControlLost;
    if (!Has(feature))
        return CameraStatus::NotSupported;
    ErrorHolder error;
    if (IsFloat(feature))
        *value = arv_device_get_float_feature_value(m_device, feature, &error);
    else
        *value = static_cast<double>(arv_device_get_integer_feature_value(m_device, feature, &error));
    if (error) {
        *value = 0.0;
        return StatusOf(error.error);
    }
    return CameraStatus::Ok;
}

CameraStatus GenICamDevice::Bounds(const char* feature, double* min, double* max) const
{
    *min = 0.0;
    *max = 0.0;
    if (m_lost)
        return CameraStatus::ControlLost;
    if (!Has(feature))
        return CameraStatus::NotSupported;
    ErrorHolder error;
    if (IsFloat(feature)) {
        arv_device_get_float_feature_bounds(m_device, feature, min, max, &error);
    } else {
        gint64 low = 0;
        gint64 high = 0;
        arv_device_get_integer_feature_bounds(m_device, feature, &low, &high, &error);
        *min = static_cast<double>(low);
        *max = static_cast<double>(high);
    }
    return StatusOf(error.error);
}

// Writes a number after checking it against the feature's current bounds (and, for an integer,
// its increment), so that a refused value never reaches the device.
CameraStatus GenICamDevice::WriteNumber(const char* feature, double value)
{
    if (m_lost)
        return CameraStatus::ControlLost;
    if (!Has(feature))
        return CameraStatus::NotSupported;
    double min = 0.0;
    double max = 0.0;
    if (const CameraStatus status = Bounds(feature, &min, &max); status != CameraStatus::Ok)
        return status;
    if (!(value >= min && value <= max)) // NaN is never in range
        return CameraStatus::OutOfRange;
    ErrorHolder error;
    if (IsFloat(feature)) {
        arv_device_set_float_feature_value(m_device, feature, value, &error);
    } else {
        if (value != std::floor(value))
            return CameraStatus::OutOfRange;
        const auto integer = static_cast<gint64>(value);
        const gint64 increment = arv_device_get_integer_feature_increment(m_device, feature, &error);
        if (error)
            return StatusOf(error.error);
        if (increment > 1 && (integer - static_cast<gint64>(min)) % increment != 0)
            return CameraStatus::OutOfRange;
        arv_device_set_integer_feature_value(m_device, feature, integer, &error);
    }
    return StatusOf(error.error);
}

CameraStatus GenICamDevice::ReadEnum(const char* feature, std::string* value) const
{
    value->clear();
    if (m_lost)
        return CameraStatus::ControlLost;
    if (!Has(feature))
        return CameraStatus::NotSupported;
    ErrorHolder error;
    const char* text = arv_device_get_string_feature_value(m_device, feature, &error);
    if (error)
        return StatusOf(error.error);
    if (text != nullptr)
        value->assign(text, ::strnlen(text, kMaxTextLength));
    return CameraStatus::Ok;
}

bool GenICamDevice::HasEnumEntry(const char* feature, const char* entry) const
{
    if (!Has(feature))
        return false;
    ErrorHolder error;
    return arv_device_is_enumeration_entry_available(m_device, feature, entry, &error) && !error;
}

CameraStatus GenICamDevice::WriteEnum(const char* feature, const char* value)
{
    if (m_lost)
        return CameraStatus::ControlLost;
    if (!Has(feature))
        return CameraStatus::NotSupported;
    if (!HasEnumEntry(feature, value))
        return CameraStatus::NotSupported;
    ErrorHolder error;
    arv_device_set_string_feature_value(m_device, feature, value, &error);
    return StatusOf(error.error);
}

CameraStatus GenICamDevice::ReadText(const char* feature, std::string* value) const
{
    return ReadEnum(feature, value); // string and enumeration features read the same way
}

CameraStatus GenICamDevice::Number(const char* feature, double* value) const
{
    std::lock_guard lock(m_mutex);
    return NumberLocked(feature, value);
}

CameraStatus GenICamDevice::Bound(const char* const Features::*feature, bool upper, double* value) const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    const CameraStatus usable = UsableLocked();
    const CameraStatus status = usable == CameraStatus::Ok ? Bounds(m_features.*feature, &min, &max) : usable;
    *value = upper ? max : min;
    return Done(status);
}

CameraStatus GenICamDevice::Number(const char* const Features::*feature, double* value) const
{
    std::lock_guard lock(m_mutex);
    return NumberLocked(m_features.*feature, value);
}

CameraStatus GenICamDevice::NumberLocked(const char* feature, double* value) const
{
    *value = 0.0;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    return Done(ReadNumber(feature, value));
}

} // namespace Corvane2Camera::detail
