// The feature model's C entry points (declared in Features.h): Features.h over the camera handle.
#include <Corvane2Camera/Features.h>

#include "CameraHandle.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using Corvane2::CameraStatus;
using namespace Corvane2Camera;

std::int32_t Code(CameraStatus status)
{
    return static_cast<std::int32_t>(status);
}

const std::int32_t kNoCamera = Code(CameraStatus::NotSupported);

/// Copies at most capacity-1 bytes and a zero; writes the full length to *length.
void Copy(const std::string& text, char* buffer, std::int32_t capacity, std::int32_t* length)
{
    if (buffer != nullptr && capacity > 0) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    if (length != nullptr)
        *length = static_cast<std::int32_t>(
            std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
}

std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += '\n';
        text += name;
    }
    return text;
}

std::string Failures(const std::vector<FeatureError>& failures)
{
    std::string text;
    for (const FeatureError& f : failures)
        text += f.feature + '\t' + std::to_string(Code(f.status)) + '\t' + f.reason + '\n';
    return text;
}

/// The camera of a handle with a usable name, or null.
Corvane2::CameraBase* Camera(Corvane2Camera_Handle handle, const char* name)
{
    return name != nullptr ? Corvane2Camera::detail::FromHandle(handle) : nullptr;
}

} // namespace

extern "C" {

std::int32_t Corvane2Camera_FeatureNames(Corvane2Camera_Handle handle, char* buffer, std::int32_t capacity,
                                         std::int32_t* length)
{
    Copy("", buffer, capacity, length);
    Corvane2::CameraBase* camera = Corvane2Camera::detail::FromHandle(handle);
    if (camera == nullptr)
        return kNoCamera;
    std::vector<std::string> names;
    const CameraStatus status = FeatureNames(camera, &names);
    Copy(Join(names), buffer, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureInfo(Corvane2Camera_Handle handle, const char* name, std::int32_t* ints,
                                        std::int64_t* pollingTimeMs)
{
    if (ints != nullptr)
        std::fill(ints, ints + 4, 0);
    if (pollingTimeMs != nullptr)
        *pollingTimeMs = 0;
    Corvane2::CameraBase* camera = Camera(handle, name);
    if (camera == nullptr)
        return kNoCamera;
    FeatureInfo info;
    const CameraStatus status = GetFeatureInfo(camera, name, &info);
    if (status == CameraStatus::Ok) {
        if (ints != nullptr) {
            ints[0] = static_cast<std::int32_t>(info.type);
            ints[1] = static_cast<std::int32_t>(info.visibility);
            ints[2] = static_cast<std::int32_t>(info.declaredAccess);
            ints[3] = static_cast<std::int32_t>(info.representation);
        }
        if (pollingTimeMs != nullptr)
            *pollingTimeMs = info.pollingTimeMs;
    }
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureInfoText(Corvane2Camera_Handle handle, const char* name, std::int32_t tag,
                                            char* buffer, std::int32_t capacity, std::int32_t* length)
{
    Copy("", buffer, capacity, length);
    Corvane2::CameraBase* camera = Camera(handle, name);
    if (camera == nullptr || tag < 0 || tag > 8)
        return kNoCamera;
    FeatureInfo info;
    const CameraStatus status = GetFeatureInfo(camera, name, &info);
    if (status != CameraStatus::Ok)
        return Code(status);
    const std::string texts[] = {info.displayName,      info.tooltip,      info.description,
                                 info.unit,             Join(info.children), Join(info.entries),
                                 Join(info.selected),   Join(info.selectedBy), Join(info.invalidates)};
    Copy(texts[tag], buffer, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureState(Corvane2Camera_Handle handle, const char* name, std::int32_t* flags,
                                         double* numbers, char* buffer, std::int32_t capacity, std::int32_t* length)
{
    if (flags != nullptr)
        std::fill(flags, flags + 4, 0);
    if (numbers != nullptr)
        std::fill(numbers, numbers + 4, 0.0);
    Copy("", buffer, capacity, length);
    Corvane2::CameraBase* camera = Camera(handle, name);
    if (camera == nullptr)
        return kNoCamera;
    FeatureState state;
    FeatureError error;
    const CameraStatus status = GetFeatureState(camera, name, &state, &error);
    if (status != CameraStatus::Ok) {
        Copy(error.reason, buffer, capacity, length);
        return Code(status);
    }
    if (flags != nullptr) {
        flags[0] = state.implemented;
        flags[1] = state.available;
        flags[2] = state.locked;
        flags[3] = static_cast<std::int32_t>(state.access);
    }
    if (numbers != nullptr) {
        numbers[0] = state.min;
        numbers[1] = state.max;
        numbers[2] = state.increment;
        numbers[3] = static_cast<double>(state.maxLength);
    }
    Copy(Join(state.availableEntries) + '\t' + state.lockedBy, buffer, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureRead(Corvane2Camera_Handle handle, const char* name, char* buffer,
                                        std::int32_t capacity, std::int32_t* length)
{
    Copy("", buffer, capacity, length);
    Corvane2::CameraBase* camera = Camera(handle, name);
    if (camera == nullptr)
        return kNoCamera;
    std::string value;
    FeatureError error;
    const CameraStatus status = ReadFeature(camera, name, &value, &error);
    Copy(status == CameraStatus::Ok ? value : error.reason, buffer, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureWrite(Corvane2Camera_Handle handle, const char* name, const char* value,
                                         char* reason, std::int32_t capacity, std::int32_t* length)
{
    Copy("", reason, capacity, length);
    Corvane2::CameraBase* camera = Camera(handle, name);
    if (camera == nullptr)
        return kNoCamera;
    FeatureError error;
    const CameraStatus status = WriteFeature(camera, name, value, &error);
    if (status != CameraStatus::Ok)
        Copy(error.reason, reason, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureReadInteger(Corvane2Camera_Handle handle, const char* name, std::int64_t* value)
{
    std::int64_t v = 0;
    Corvane2::CameraBase* camera = Camera(handle, name);
    const CameraStatus status = camera != nullptr ? ReadFeatureInteger(camera, name, &v) : CameraStatus::NotSupported;
    if (value != nullptr)
        *value = v;
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureWriteInteger(Corvane2Camera_Handle handle, const char* name, std::int64_t value)
{
    Corvane2::CameraBase* camera = Camera(handle, name);
    return camera != nullptr ? Code(WriteFeatureInteger(camera, name, value)) : kNoCamera;
}

std::int32_t Corvane2Camera_FeatureReadFloat(Corvane2Camera_Handle handle, const char* name, double* value)
{
    double v = 0.0;
    Corvane2::CameraBase* camera = Camera(handle, name);
    const CameraStatus status = camera != nullptr ? ReadFeatureFloat(camera, name, &v) : CameraStatus::NotSupported;
    if (value != nullptr)
        *value = v;
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureWriteFloat(Corvane2Camera_Handle handle, const char* name, double value)
{
    Corvane2::CameraBase* camera = Camera(handle, name);
    return camera != nullptr ? Code(WriteFeatureFloat(camera, name, value)) : kNoCamera;
}

std::int32_t Corvane2Camera_FeatureReadBoolean(Corvane2Camera_Handle handle, const char* name, std::int32_t* value)
{
    bool v = false;
    Corvane2::CameraBase* camera = Camera(handle, name);
    const CameraStatus status = camera != nullptr ? ReadFeatureBoolean(camera, name, &v) : CameraStatus::NotSupported;
    if (value != nullptr)
        *value = v ? 1 : 0;
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureWriteBoolean(Corvane2Camera_Handle handle, const char* name, std::int32_t value)
{
    Corvane2::CameraBase* camera = Camera(handle, name);
    return camera != nullptr ? Code(WriteFeatureBoolean(camera, name, value != 0)) : kNoCamera;
}

std::int32_t Corvane2Camera_FeatureExecute(Corvane2Camera_Handle handle, const char* name, char* reason,
                                           std::int32_t capacity, std::int32_t* length)
{
    Copy("", reason, capacity, length);
    Corvane2::CameraBase* camera = Camera(handle, name);
    if (camera == nullptr)
        return kNoCamera;
    FeatureError error;
    const CameraStatus status = ExecuteFeature(camera, name, &error);
    if (status != CameraStatus::Ok)
        Copy(error.reason, reason, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureSaveSettings(Corvane2Camera_Handle handle, const char* path, char* failures,
                                                std::int32_t capacity, std::int32_t* length)
{
    Copy("", failures, capacity, length);
    Corvane2::CameraBase* camera = Camera(handle, path);
    if (camera == nullptr)
        return kNoCamera;
    std::vector<FeatureError> list;
    const CameraStatus status = SaveSettingsFile(camera, path, &list);
    Copy(Failures(list), failures, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureLoadSettings(Corvane2Camera_Handle handle, const char* path, char* failures,
                                                std::int32_t capacity, std::int32_t* length)
{
    Copy("", failures, capacity, length);
    Corvane2::CameraBase* camera = Camera(handle, path);
    if (camera == nullptr)
        return kNoCamera;
    std::vector<FeatureError> list;
    const CameraStatus status = LoadSettingsFile(camera, path, &list);
    Copy(Failures(list), failures, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureUserSets(Corvane2Camera_Handle handle, char* buffer, std::int32_t capacity,
                                            std::int32_t* length)
{
    Copy("", buffer, capacity, length);
    Corvane2::CameraBase* camera = Corvane2Camera::detail::FromHandle(handle);
    if (camera == nullptr)
        return kNoCamera;
    std::vector<std::string> sets;
    const CameraStatus status = UserSets(camera, &sets);
    Copy(Join(sets), buffer, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureLoadUserSet(Corvane2Camera_Handle handle, const char* set)
{
    Corvane2::CameraBase* camera = Camera(handle, set);
    return camera != nullptr ? Code(LoadUserSet(camera, set)) : kNoCamera;
}

std::int32_t Corvane2Camera_FeatureSaveUserSet(Corvane2Camera_Handle handle, const char* set)
{
    Corvane2::CameraBase* camera = Camera(handle, set);
    return camera != nullptr ? Code(SaveUserSet(camera, set)) : kNoCamera;
}

std::int32_t Corvane2Camera_FeatureGetDefaultUserSet(Corvane2Camera_Handle handle, char* buffer,
                                                     std::int32_t capacity, std::int32_t* length)
{
    Copy("", buffer, capacity, length);
    Corvane2::CameraBase* camera = Corvane2Camera::detail::FromHandle(handle);
    if (camera == nullptr)
        return kNoCamera;
    std::string set;
    const CameraStatus status = GetDefaultUserSet(camera, &set);
    Copy(set, buffer, capacity, length);
    return Code(status);
}

std::int32_t Corvane2Camera_FeatureSetDefaultUserSet(Corvane2Camera_Handle handle, const char* set)
{
    Corvane2::CameraBase* camera = Camera(handle, set);
    return camera != nullptr ? Code(SetDefaultUserSet(camera, set)) : kNoCamera;
}

} // extern "C"
