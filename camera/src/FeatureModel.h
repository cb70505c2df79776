// The feature model behind Features.h: one per camera, made on first use and kept for the life
// of the camera (cameras live until exit). GenICamFeatureModel.cpp holds the GenICam cameras'
// model (the node map through Aravis), SimulatedFeatureModel.cpp the simulated cameras' one;
// FeatureSettings.cpp builds settings files and user sets on any model.
#pragma once

#include <Corvane2Camera/Features.h>

#include <string>
#include <vector>

namespace Corvane2Camera::detail {

class GenICamDevice;

class FeatureModel {
public:
    virtual ~FeatureModel() = default;
    /// Every feature in node-map order, categories included.
    virtual Corvane2::CameraStatus Names(std::vector<std::string>* names, FeatureError* error) = 0;
    virtual Corvane2::CameraStatus Info(const std::string& name, FeatureInfo* info, FeatureError* error) = 0;
    virtual Corvane2::CameraStatus State(const std::string& name, FeatureState* state, FeatureError* error) = 0;
    virtual Corvane2::CameraStatus Read(const std::string& name, std::string* value, FeatureError* error) = 0;
    virtual Corvane2::CameraStatus Write(const std::string& name, const std::string& value, FeatureError* error) = 0;
    virtual Corvane2::CameraStatus Execute(const std::string& name, FeatureError* error) = 0;
    /// The features a settings file holds, in node-map order: the writable, visible ones that
    /// are values (not commands or categories) and that no other node uses as its value.
    virtual Corvane2::CameraStatus SettingsFeatures(std::vector<std::string>* names, FeatureError* error) = 0;
};

/// The model of a camera, or null for a null camera. The one place that finds a camera's backend.
FeatureModel* FeatureModelOf(Corvane2::CameraBase* camera);

FeatureModel* NewGenICamFeatureModel(GenICamDevice& device);
FeatureModel* NewSimulatedFeatureModel(Corvane2::CameraBase& camera);

/// Fills *error (when given) and returns status.
inline Corvane2::CameraStatus Fail(FeatureError* error, Corvane2::CameraStatus status, const std::string& feature,
                                   const std::string& reason)
{
    if (error != nullptr) {
        error->status = status;
        error->feature = feature;
        error->reason = reason;
    }
    return status;
}

// Value texts shared by the models.
std::string FormatFloat(double value);
bool ParseInteger(const std::string& text, long long* value);
bool ParseFloat(const std::string& text, double* value);
bool ParseBoolean(const std::string& text, bool* value);
std::string FormatNumber(double value); // for reasons: integers without a fraction

} // namespace Corvane2Camera::detail
