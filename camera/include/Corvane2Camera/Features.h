// The feature model: every feature of a camera, not just the fixed operations of CameraBase.
//
// A GenICam camera's features are its node map's: categories, and integer, float, enumeration,
// boolean, command, string and register features, with their metadata, as the camera's GenICam
// file declares them. A simulated camera has a small node map of its own over its settings (the
// same names as a GenICam camera's: Width, ExposureTime, TriggerMode, ...). Everything here needs
// an open camera (NotOpen before Open, ControlLost after control loss) and may be called from any
// thread; see docs/CAMERAS.md, "The feature model".
//
//     std::vector<std::string> names;
//     Corvane2Camera::FeatureNames(camera, &names);           // node-map order
//     Corvane2Camera::FeatureInfo info;
//     Corvane2Camera::GetFeatureInfo(camera, "Width", &info);  // no request to the camera
//     Corvane2Camera::FeatureError error;
//     if (Corvane2Camera::WriteFeature(camera, "ExposureTime", "5000", &error) != CameraStatus::Ok)
//         std::printf("%s: %s\n", error.feature.c_str(), error.reason.c_str());
//
// Costs: the tree and every FeatureInfo come from the node map that Open downloaded, and send no
// request to the camera. A value read (ReadFeature*, GetFeatureState) reads the registers the
// node map ties that value to, each once; a write first checks the feature's access, lock, range,
// increment and entries (reading the registers those depend on), so a refused value never reaches
// the camera.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Export.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane2Camera {

enum class FeatureType : std::int32_t {
    Category = 0,
    Integer = 1,
    Float = 2,
    Enumeration = 3,
    Boolean = 4,
    Command = 5,
    String = 6,
    Register = 7,
};

enum class FeatureVisibility : std::int32_t { Beginner = 0, Expert = 1, Guru = 2, Invisible = 3 };

enum class FeatureAccess : std::int32_t { None = 0, ReadOnly = 1, WriteOnly = 2, ReadWrite = 3 };

/// How a number is best shown (GenICam Representation); Unspecified when the camera does not say.
enum class FeatureRepresentation : std::int32_t {
    Unspecified = 0,
    Linear = 1,
    Logarithmic = 2,
    Boolean = 3,
    PureNumber = 4,
    HexNumber = 5,
    IPv4Address = 6,
    MacAddress = 7,
};

/// What the node map declares about a feature: fixed while the camera stays open, read without a
/// request to the camera.
struct FeatureInfo {
    std::string name;
    std::string displayName; // the name when the camera gives none
    std::string tooltip;
    std::string description;
    FeatureType type = FeatureType::Integer;
    FeatureVisibility visibility = FeatureVisibility::Beginner;
    /// The access the node map declares (RO, WO, RW); what is possible now is FeatureState::access.
    FeatureAccess declaredAccess = FeatureAccess::ReadWrite;
    std::string unit;
    FeatureRepresentation representation = FeatureRepresentation::Unspecified;
    /// The polling time the camera declares (ms): how often a view should read the value again
    /// while it shows it. 0 when the camera declares none.
    std::int64_t pollingTimeMs = 0;
    /// A category's features, in the order the category lists them.
    std::vector<std::string> children;
    /// Every entry of an enumeration (available now or not).
    std::vector<std::string> entries;
    /// A selector's selected features: their values apply to the selector's current value.
    std::vector<std::string> selected;
    /// The selectors that select this feature.
    std::vector<std::string> selectedBy;
    /// The features to read again after this one is written or executed: those whose value,
    /// range, access or lock the node map makes depend on it (value dependencies), and those
    /// whose registers name it as an invalidator. Node-map order.
    std::vector<std::string> invalidates;
};

/// What a feature allows now. Reading it reads the registers the node map ties these to.
struct FeatureState {
    bool implemented = true;
    bool available = true;
    bool locked = false;
    /// The feature that locks it (the first feature behind its lock condition), when locked.
    std::string lockedBy;
    /// The access possible now: None when not implemented or not available, ReadOnly when locked
    /// or declared read-only, ...
    FeatureAccess access = FeatureAccess::ReadWrite;
    /// Integer and float features: bounds and increment (0: none declared).
    double min = 0.0;
    double max = 0.0;
    double increment = 0.0;
    /// Enumerations: the entries that can be chosen now.
    std::vector<std::string> availableEntries;
    /// Strings and registers: the longest value in bytes (0: not known).
    std::int64_t maxLength = 0;
};

/// Why a feature call failed: the status, the feature, and the camera's reason for people, e.g.
/// "not writable now: locked by TriggerMode" or "5 is out of range [16, 2048]".
struct FeatureError {
    Corvane2::CameraStatus status = Corvane2::CameraStatus::Ok;
    std::string feature;
    std::string reason;
};

// --- the tree -----------------------------------------------------------------------------------

/// The name of the tree's root category ("Root").
CORVANE2CAMERA_API const char* FeatureRootName();
/// Every feature of the camera, categories included, in node-map order (the order of the
/// camera's GenICam file). Features no category lists are included: a tree shows them beside the
/// root's categories.
CORVANE2CAMERA_API Corvane2::CameraStatus FeatureNames(Corvane2::CameraBase* camera, std::vector<std::string>* names);
CORVANE2CAMERA_API Corvane2::CameraStatus GetFeatureInfo(Corvane2::CameraBase* camera, const char* name,
                                                         FeatureInfo* info, FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus GetFeatureState(Corvane2::CameraBase* camera, const char* name,
                                                          FeatureState* state, FeatureError* error = nullptr);

// --- values -------------------------------------------------------------------------------------

/// Values as text: integers in decimal (a hex-represented one as 0x...), floats with enough
/// digits to read back the same number, enumerations by entry name, booleans "true"/"false",
/// strings as they are, registers as hex bytes. Writes accept the same, integers also as 0x...,
/// booleans also as 1/0, on/off.
CORVANE2CAMERA_API Corvane2::CameraStatus ReadFeature(Corvane2::CameraBase* camera, const char* name,
                                                      std::string* value, FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus WriteFeature(Corvane2::CameraBase* camera, const char* name,
                                                       const char* value, FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus ReadFeatureInteger(Corvane2::CameraBase* camera, const char* name,
                                                             std::int64_t* value, FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus WriteFeatureInteger(Corvane2::CameraBase* camera, const char* name,
                                                              std::int64_t value, FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus ReadFeatureFloat(Corvane2::CameraBase* camera, const char* name,
                                                           double* value, FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus WriteFeatureFloat(Corvane2::CameraBase* camera, const char* name,
                                                            double value, FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus ReadFeatureBoolean(Corvane2::CameraBase* camera, const char* name,
                                                             bool* value, FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus WriteFeatureBoolean(Corvane2::CameraBase* camera, const char* name,
                                                              bool value, FeatureError* error = nullptr);
/// Executes a command feature.
CORVANE2CAMERA_API Corvane2::CameraStatus ExecuteFeature(Corvane2::CameraBase* camera, const char* name,
                                                         FeatureError* error = nullptr);

// --- settings files and user sets ---------------------------------------------------------------

/// Every writable feature's value as settings text (format: docs/CAMERAS.md, "Settings files").
/// Features that cannot be read are left out and listed in *failures; the result is Ok when the
/// text could be made at all.
CORVANE2CAMERA_API Corvane2::CameraStatus SaveSettings(Corvane2::CameraBase* camera, std::string* text,
                                                       std::vector<FeatureError>* failures = nullptr);
/// Writes the values of settings text in its order, going on after a failure; each line that
/// failed is listed in *failures (feature, status, reason). Ok when every line was applied, else
/// the first failure's status.
CORVANE2CAMERA_API Corvane2::CameraStatus LoadSettings(Corvane2::CameraBase* camera, const std::string& text,
                                                       std::vector<FeatureError>* failures = nullptr);
/// The same through a file. A file that cannot be written or read: NotSupported, with the system's
/// reason in *failures under the feature name "".
CORVANE2CAMERA_API Corvane2::CameraStatus SaveSettingsFile(Corvane2::CameraBase* camera, const char* path,
                                                           std::vector<FeatureError>* failures = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus LoadSettingsFile(Corvane2::CameraBase* camera, const char* path,
                                                           std::vector<FeatureError>* failures = nullptr);

/// The camera's user sets (entries of UserSetSelector that can be chosen now); NotSupported for a
/// camera without user sets.
CORVANE2CAMERA_API Corvane2::CameraStatus UserSets(Corvane2::CameraBase* camera, std::vector<std::string>* sets);
/// Selects `set` and executes UserSetLoad / UserSetSave.
CORVANE2CAMERA_API Corvane2::CameraStatus LoadUserSet(Corvane2::CameraBase* camera, const char* set,
                                                      FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus SaveUserSet(Corvane2::CameraBase* camera, const char* set,
                                                      FeatureError* error = nullptr);
/// The set the camera loads when it starts (UserSetDefault, or UserSetDefaultSelector).
CORVANE2CAMERA_API Corvane2::CameraStatus GetDefaultUserSet(Corvane2::CameraBase* camera, std::string* set,
                                                            FeatureError* error = nullptr);
CORVANE2CAMERA_API Corvane2::CameraStatus SetDefaultUserSet(Corvane2::CameraBase* camera, const char* set,
                                                            FeatureError* error = nullptr);

} // namespace Corvane2Camera

// --- C entry points (for managed code) ----------------------------------------------------------
// Handle first, int32 status result (5 NotSupported for a null handle), outputs through pointers.
// Texts: copied as at most capacity-1 bytes plus a zero, the full length (without the zero)
// written to *length; a call whose buffer was too small still answers its status, so call again
// with a larger buffer when *length >= capacity. Lists are one text of names separated by '\n'.
// Failing calls write the feature's name and reason (one text "Name\tReason") where they take a
// reason buffer.
extern "C" {
/// Names of every feature in node-map order, '\n'-separated.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureNames(Corvane2Camera_Handle camera, char* buffer,
                                                            std::int32_t capacity, std::int32_t* length);
/// FeatureInfo's numbers: ints[0] type, [1] visibility, [2] declared access, [3] representation;
/// *pollingTimeMs. Texts: the tag selects it (0 display name, 1 tooltip, 2 description, 3 unit,
/// 4 children, 5 entries, 6 selected, 7 selected by, 8 invalidates), through
/// Corvane2Camera_FeatureInfoText.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureInfo(Corvane2Camera_Handle camera, const char* name,
                                                           std::int32_t* ints, std::int64_t* pollingTimeMs);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureInfoText(Corvane2Camera_Handle camera, const char* name,
                                                               std::int32_t tag, char* buffer,
                                                               std::int32_t capacity, std::int32_t* length);
/// FeatureState: flags[0] implemented, [1] available, [2] locked, [3] access now;
/// numbers[0] min, [1] max, [2] increment, [3] max length. Texts through the buffer: the entries
/// available now (separated by newlines), then a tab and the lockedBy feature.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureState(Corvane2Camera_Handle camera, const char* name,
                                                            std::int32_t* flags, double* numbers, char* buffer,
                                                            std::int32_t capacity, std::int32_t* length);
/// The value as text; on failure the buffer holds the reason.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureRead(Corvane2Camera_Handle camera, const char* name,
                                                           char* buffer, std::int32_t capacity, std::int32_t* length);
/// Writes the value given as text; on failure the reason goes to the buffer.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureWrite(Corvane2Camera_Handle camera, const char* name,
                                                            const char* value, char* reason,
                                                            std::int32_t capacity, std::int32_t* length);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureReadInteger(Corvane2Camera_Handle camera, const char* name,
                                                                  std::int64_t* value);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureWriteInteger(Corvane2Camera_Handle camera, const char* name,
                                                                   std::int64_t value);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureReadFloat(Corvane2Camera_Handle camera, const char* name,
                                                                double* value);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureWriteFloat(Corvane2Camera_Handle camera, const char* name,
                                                                 double value);
/// 1 or 0 through *value.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureReadBoolean(Corvane2Camera_Handle camera, const char* name,
                                                                  std::int32_t* value);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureWriteBoolean(Corvane2Camera_Handle camera, const char* name,
                                                                   std::int32_t value);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureExecute(Corvane2Camera_Handle camera, const char* name,
                                                              char* reason, std::int32_t capacity,
                                                              std::int32_t* length);
/// Settings files. The buffer receives the failures, one "Name\tStatus\tReason" line each.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureSaveSettings(Corvane2Camera_Handle camera, const char* path,
                                                                   char* failures, std::int32_t capacity,
                                                                   std::int32_t* length);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureLoadSettings(Corvane2Camera_Handle camera, const char* path,
                                                                   char* failures, std::int32_t capacity,
                                                                   std::int32_t* length);
/// User sets: the list ('\n'-separated), load, save, and the default set.
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureUserSets(Corvane2Camera_Handle camera, char* buffer,
                                                               std::int32_t capacity, std::int32_t* length);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureLoadUserSet(Corvane2Camera_Handle camera, const char* set);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureSaveUserSet(Corvane2Camera_Handle camera, const char* set);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureGetDefaultUserSet(Corvane2Camera_Handle camera, char* buffer,
                                                                        std::int32_t capacity,
                                                                        std::int32_t* length);
CORVANE2CAMERA_API std::int32_t Corvane2Camera_FeatureSetDefaultUserSet(Corvane2Camera_Handle camera,
                                                                        const char* set);
}
