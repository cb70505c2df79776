// The feature model of a simulated camera: a small node map of its own over the camera's
// settings, with the GenICam standard names, so that a feature tree, settings files and the
// dialogs work on simulated cameras as on real ones. Every value goes through the camera's own
// operations; ranges, entries and locks are checked here first, so a refused value never reaches
// the camera's settings.
#include "FeatureModel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace Corvane2Camera::detail {
namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2::TriggerSource;

// The simulation's own rules (CameraEngine): image sides of at least 16 pixels, widths and
// x offsets in steps of 4, heights and y offsets in steps of 2, at least one frame a second.
constexpr double kMinSide = 16;
constexpr double kWidthStep = 4;
constexpr double kHeightStep = 2;
constexpr double kMinFrameRate = 1.0;
// The highest rate any simulated model allows; the camera refuses what its model does not.
constexpr double kMaxFrameRate = 1000.0;
// Write compares this with the size of the text in bytes, so a name with multi-byte UTF-8
// characters holds fewer than 64 of them.
constexpr std::int64_t kMaxUserNameLength = 64;

// The position in this table is the entry index that Choice passes to its getter and setter. The
// first row is also what the feature reads as when the camera reports a format that is not listed
// here.
const std::vector<std::pair<const char*, PixelFormat>> kPixelFormats = {
    {"Mono8", PixelFormat::Mono8},       {"Mono16", PixelFormat::Mono16},     {"RGB8", PixelFormat::Rgb8},
    {"BayerRG8", PixelFormat::BayerRG8}, {"BayerGR8", PixelFormat::BayerGR8}, {"BayerGB8", PixelFormat::BayerGB8},
    {"BayerBG8", PixelFormat::BayerBG8},
};
const std::vector<std::pair<const char*, TriggerSource>> kTriggerSources = {
    {"Software", TriggerSource::Software}, {"Line0", TriggerSource::Line0}, {"Line1", TriggerSource::Line1}};

// One node of the map. A category has none of the three functions, and a command has just `write`;
// the methods of the model test for null before they call `read` or `state`.
struct Feature {
    FeatureInfo info;
    std::function<std::string()> read;                         // null: not readable
    std::function<CameraStatus(const std::string&)> write;     // null: not writable (commands: execute)
    // Called on a FeatureState that State has just reset, so it sets what applies now and never
    // has to clear an old lock.
    std::function<void(FeatureState*)> state;                  // bounds, entries, locks
};

// The text for a refusal that came from the camera itself, after the checks of this model had
// passed.
std::string Reason(CameraStatus status)
{
    switch (status) {
    case CameraStatus::Busy:
        return "refused by the camera now";
    case CameraStatus::OutOfRange:
        return "out of the camera's range";
    case CameraStatus::NotOpen:
        return "the camera is not open";
    case CameraStatus::NotSupported:
        return "not supported by the camera";
    default:
        return "refused by the camera";
    }
}

// The functions stored in the map hold a reference to the camera, so the camera must outlive the
// model. Values, limits and locks are asked of the camera at each call; nothing of them is cached
// here.
class SimulatedFeatureModel final : public FeatureModel {
public:
    explicit SimulatedFeatureModel(CameraBase& camera) : m_camera(camera) { Build(); }

    // Gives categories and commands too, in the order in which Build added them.
    CameraStatus Names(std::vector<std::string>* names, FeatureError* error) override
    {
        if (const CameraStatus open = Open("", error); open != CameraStatus::Ok)
            return open;
        *names = m_order;
        return CameraStatus::Ok;
    }

    // Selects by the declared access, not the present one, so a feature that is locked for the
    // moment, such as Width during acquisition, stays in the list. The order is that of Build:
    // ExposureAuto comes before ExposureTime, which it can lock.
    CameraStatus SettingsFeatures(std::vector<std::string>* names, FeatureError* error) override
    {
        if (const CameraStatus open = Open("", error); open != CameraStatus::Ok)
            return open;
        names->clear();
        for (const std::string& name : m_order) {
            const FeatureInfo& info = m_features.at(name).info;
            if (info.declaredAccess == FeatureAccess::ReadWrite && info.type != FeatureType::Command &&
                info.type != FeatureType::Category)
                names->push_back(name);
        }
        return CameraStatus::Ok;
    }

    CameraStatus Info(const std::string& name, FeatureInfo* info, FeatureError* error) override
    {
        const Feature* feature = nullptr;
        if (const CameraStatus found = Find(name, &feature, error); found != CameraStatus::Ok)
            return found;
        *info = feature->info;
        return CameraStatus::Ok;
    }

    // Starts from the declared access and lets the feature's own function add bounds, entries and
    // locks as they are at this moment. Write uses the same result for its checks, so what a
    // dialog shows and what is accepted follow one rule.
    CameraStatus State(const std::string& name, FeatureState* state, FeatureError* error) override
    {
        const Feature* feature = nullptr;
        if (const CameraStatus found = Find(name, &feature, error); found != CameraStatus::Ok)
            return found;
        *state = FeatureState{};
        state->access = feature->info.declaredAccess;
        if (feature->state)
            feature->state(state);
        // A lock takes away writing but not reading. Commands are declared WriteOnly and are left
        // as they are.
        if (state->locked && state->access == FeatureAccess::ReadWrite)
            state->access = FeatureAccess::ReadOnly;
        return CameraStatus::Ok;
    }

    CameraStatus Read(const std::string& name, std::string* value, FeatureError* error) override
    {
        // Cleared before the lookup, so a failed read leaves an empty string and not the caller's
        // old value.
        value->clear();
        const Feature* feature = nullptr;
        if (const CameraStatus found = Find(name, &feature, error); found != CameraStatus::Ok)
            return found;
        // Only commands and categories are built without a reader, so the type is enough to choose
        // the message.
        if (!feature->read)
            return Fail(error, CameraStatus::NotSupported, name,
                        feature->info.type == FeatureType::Command ? "a command has no value: execute it"
                                                                   : "a category has no value");
        *value = feature->read();
        return CameraStatus::Ok;
    }

    // The checks run from the general to the particular: camera open, feature known, type has a
    // value, writable at all, not locked, value acceptable. The first one that fails decides the
    // status, so a locked feature answers Busy even when the text is also malformed.
    CameraStatus Write(const std::string& name, const std::string& value, FeatureError* error) override
    {
        const Feature* feature = nullptr;
        if (const CameraStatus found = Find(name, &feature, error); found != CameraStatus::Ok)
            return found;
        const FeatureInfo& info = feature->info;
        if (info.type == FeatureType::Command || info.type == FeatureType::Category)
            return Fail(error, CameraStatus::NotSupported, name,
                        info.type == FeatureType::Command ? "a command takes no value: execute it"
                                                          : "a category has no value");
        if (!feature->write)
            return Fail(error, CameraStatus::NotSupported, name, "not writable: read-only");
        FeatureState state;
        // State repeats the lookup that has just succeeded, so its status is not examined; what
        // matters here is the bounds, entries and lock it fills in.
        State(name, &state, nullptr);
        if (state.locked)
            return Fail(error, CameraStatus::Busy, name, "not writable now: locked by " + state.lockedBy);
        switch (info.type) {
        case FeatureType::Integer:
        case FeatureType::Float: {
            double v = 0.0;
            long long integer = 0;
            const bool parsed = info.type == FeatureType::Integer ? ParseInteger(value, &integer) : ParseFloat(value, &v);
            if (!parsed)
                return Fail(error, CameraStatus::OutOfRange, name,
                            "'" + value + "' is not " + (info.type == FeatureType::Integer ? "an integer" : "a number"));
            // Bounds and increments are doubles for both types, so an integer is converted once
            // and shares the checks below.
            if (info.type == FeatureType::Integer)
                v = static_cast<double>(integer);
            // Written as a negated "inside the range" so that NaN, for which both comparisons are
            // false, is refused as well.
            if (!(v >= state.min && v <= state.max))
                return Fail(error, CameraStatus::OutOfRange, name,
                            value + " is out of range [" + FormatNumber(state.min) + ", " + FormatNumber(state.max) + "]");
            // Steps count from the minimum, not from zero. For Width (minimum 16, step 4), 640
            // leaves fmod(624, 4) = 0 and passes, while 642 leaves 2 and is refused. An increment
            // of zero or less switches the check off.
            if (state.increment > 0 && std::fmod(v - state.min, state.increment) != 0.0)
                return Fail(error, CameraStatus::OutOfRange, name,
                            value + " is not " + FormatNumber(state.min) + " plus a multiple of the increment " +
                                FormatNumber(state.increment));
            break;
        }
        case FeatureType::Enumeration:
            // Two separate questions: whether the entry exists at all, then whether it can be
            // chosen at present. For PixelFormat, "RGB8" passes the first and fails the second.
            if (std::find(info.entries.begin(), info.entries.end(), value) == info.entries.end())
                return Fail(error, CameraStatus::OutOfRange, name, "no entry '" + value + "'");
            if (std::find(state.availableEntries.begin(), state.availableEntries.end(), value) ==
                state.availableEntries.end())
                return Fail(error, CameraStatus::OutOfRange, name, "entry '" + value + "' is not available now");
            break;
        case FeatureType::String:
            // The length counts bytes. An embedded NUL is refused because the writer hands the
            // text on as a C string, which would end there and store a shortened name.
            if (static_cast<std::int64_t>(value.size()) > state.maxLength || value.find('\0') != std::string::npos)
                return Fail(error, CameraStatus::OutOfRange, name,
                            "text of " + std::to_string(value.size()) + " bytes is longer than " +
                                std::to_string(state.maxLength));
            break;
        default:
            break;
        }
        // The camera has the last word: limits held here may be wider than those of its model, as
        // with the frame rate, so its refusal is turned into an error with a reason.
        const CameraStatus status = feature->write(value);
        return status == CameraStatus::Ok ? status : Fail(error, status, name, Reason(status));
    }

    // A command's action sits in `write`, which ignores its text. No lock is looked at here;
    // whether the action is possible now is left to the camera.
    CameraStatus Execute(const std::string& name, FeatureError* error) override
    {
        const Feature* feature = nullptr;
        if (const CameraStatus found = Find(name, &feature, error); found != CameraStatus::Ok)
            return found;
        if (feature->info.type != FeatureType::Command)
            return Fail(error, CameraStatus::NotSupported, name, "not a command");
        const CameraStatus status = feature->write("");
        return status == CameraStatus::Ok ? status : Fail(error, status, name, Reason(status));
    }

private:
    // The gate that every public method passes first. The name goes into the error and is empty
    // for the calls that concern no single feature.
    CameraStatus Open(const std::string& name, FeatureError* error) const
    {
        return m_camera.IsOpen() ? CameraStatus::Ok : Fail(error, CameraStatus::NotOpen, name, "the camera is not open");
    }

    // Tests the open state before the name, so a closed camera answers NotOpen even for an unknown
    // feature. The pointer handed out stays valid for the life of the model, since the map is not
    // changed after construction.
    CameraStatus Find(const std::string& name, const Feature** feature, FeatureError* error) const
    {
        if (const CameraStatus open = Open(name, error); open != CameraStatus::Ok)
            return open;
        auto it = m_features.find(name);
        if (it == m_features.end())
            return Fail(error, CameraStatus::NotSupported, name, "no such feature");
        *feature = &it->second;
        return CameraStatus::Ok;
    }

    // Registers a feature in three places: the map, the order list and its category's children. A
    // name must be added once, or it would be listed twice. The returned reference stays good
    // while more features are added, because std::map does not move its nodes.
    Feature& Add(const char* name, FeatureType type, FeatureAccess access, const char* category, const char* displayName,
                 const char* description)
    {
        Feature& feature = m_features[name];
        feature.info.name = name;
        feature.info.type = type;
        feature.info.declaredAccess = access;
        feature.info.displayName = displayName;
        feature.info.tooltip = description;
        feature.info.description = description;
        m_order.push_back(name);
        // Null for the root, which has no parent. The category should have been added before, as
        // indexing the map creates a blank feature for a name it does not hold.
        if (category != nullptr)
            m_features[category].info.children.push_back(name);
        return feature;
    }

    void Category(const char* name, const char* parent, const char* displayName)
    {
        Add(name, FeatureType::Category, FeatureAccess::ReadOnly, parent, displayName, "");
    }

    // Leaves `write` null, which is what makes Write refuse the feature as read-only.
    void Text(const char* name, const char* category, const char* displayName, std::function<std::string()> read)
    {
        Feature& f = Add(name, FeatureType::String, FeatureAccess::ReadOnly, category, displayName, "");
        f.read = std::move(read);
    }

    /// An integer or float feature over a getter and a setter of the camera.
    Feature& Number(const char* name, FeatureType type, const char* category, const char* displayName,
                    const char* description, const char* unit, std::function<double()> get,
                    std::function<CameraStatus(double)> set, std::function<void(FeatureState*)> bounds)
    {
        // A null setter decides both things together: the declared access here and the missing
        // writer below.
        Feature& f = Add(name, type, set ? FeatureAccess::ReadWrite : FeatureAccess::ReadOnly, category, displayName,
                         description);
        f.info.unit = unit;
        f.info.representation = FeatureRepresentation::Linear;
        // Getters deliver doubles for both types. An integer feature is cut back to a whole number
        // first, so a width of 1280.0 reads as "1280". The type is captured by value because this
        // runs long after Number has returned.
        f.read = [get, type] {
            return type == FeatureType::Integer ? std::to_string(static_cast<long long>(get())) : FormatFloat(get());
        };
        // Reached only from Write, which has already parsed the text and checked its range and
        // step, so the result of this second parse is not tested.
        if (set)
            f.write = [set](const std::string& text) {
                double v = 0.0;
                ParseFloat(text, &v);
                return set(v);
            };
        f.state = std::move(bounds);
        return f;
    }

    /// An enumeration over a getter and a setter by entry index.
    Feature& Choice(const char* name, const char* category, const char* displayName, const char* description,
                    std::vector<std::string> entries, std::vector<std::string> available,
                    std::function<std::size_t()> get, std::function<CameraStatus(std::size_t)> set)
    {
        // Both lists are copied into the functions below, so they stay fixed for the life of the
        // model.
        Feature& f = Add(name, FeatureType::Enumeration, FeatureAccess::ReadWrite, category, displayName, description);
        f.info.entries = entries;
        // The index is clamped to the last entry, so a getter that answers too high does not
        // throw. The list must not be empty: size() - 1 would wrap around and at() would throw.
        f.read = [get, entries] { return entries.at(std::min(get(), entries.size() - 1)); };
        // The position of the text is the index given to the setter. A text that is not found
        // would yield entries.size(), which Write rules out beforehand.
        f.write = [set, entries](const std::string& text) {
            return set(static_cast<std::size_t>(std::find(entries.begin(), entries.end(), text) - entries.begin()));
        };
        f.state = [available](FeatureState* s) { s->availableEntries = available; };
        return f;
    }

    // Has no reader and no state function, so a command is never reported as locked by this model.
    void Command(const char* name, const char* category, const char* displayName, const char* description,
                 std::function<CameraStatus()> run)
    {
        Feature& f = Add(name, FeatureType::Command, FeatureAccess::WriteOnly, category, displayName, description);
        f.write = [run](const std::string&) { return run(); };
    }

    // The order of the calls is the order of Names, of SettingsFeatures and of the children within
    // each category. Nothing is asked of the camera here; the functions are merely stored for
    // later.
    void Build()
    {
        // Since `c` is itself a reference, capturing it with [&c] binds the functions to the
        // camera and not to a local of Build, so they remain usable after it returns.
        CameraBase& c = m_camera;
        // The common lock of the features that must not change while images are being taken. It is
        // copied into their state functions; the name in lockedBy ends up in the message of a
        // refused write.
        auto lockedWhileAcquiring = [&c](FeatureState* s) {
            if (c.IsAcquiring()) {
                s->locked = true;
                s->lockedBy = "AcquisitionStart";
            }
        };
        // Parents come before their members, so a reader of the list meets a category before what
        // it contains.
        Category(FeatureRootName(), nullptr, "Root");
        Category("DeviceControl", FeatureRootName(), "Device Control");
        Category("ImageFormatControl", FeatureRootName(), "Image Format Control");
        Category("AcquisitionControl", FeatureRootName(), "Acquisition Control");
        Category("AnalogControl", FeatureRootName(), "Analog Control");

        Text("DeviceVendorName", "DeviceControl", "Vendor Name", [&c] { return std::string(c.GetVendorName()); });
        Text("DeviceModelName", "DeviceControl", "Model Name", [&c] { return std::string(c.GetModelName()); });
        Text("DeviceSerialNumber", "DeviceControl", "Serial Number", [&c] { return std::string(c.GetSerialNumber()); });
        Text("DeviceFirmwareVersion", "DeviceControl", "Firmware Version",
             [&c] { return std::string(c.GetFirmwareVersion()); });
        {
            // Built by hand because Text makes read-only features.
            Feature& f = Add("DeviceUserID", FeatureType::String, FeatureAccess::ReadWrite, "DeviceControl",
                             "User-defined Name", "A name of the user's choice for this camera.");
            f.read = [&c] { return std::string(c.GetUserDefinedName()); };
            f.write = [&c](const std::string& text) { return c.SetUserDefinedName(text.c_str()); };
            f.state = [](FeatureState* s) { s->maxLength = kMaxUserNameLength; };
        }
        {
            // With no setter the bounds serve as information for a display; they are never used to
            // check a write.
            Feature& f = Number("DeviceTemperature", FeatureType::Float, "DeviceControl", "Device Temperature",
                                "Temperature of the sensor board.", "C", [&c] { return c.GetTemperature(); }, nullptr,
                                [](FeatureState* s) {
                                    s->min = -40.0;
                                    s->max = 125.0;
                                });
            f.info.visibility = FeatureVisibility::Expert;
            f.info.pollingTimeMs = 1000;
        }

        Number("SensorWidth", FeatureType::Integer, "ImageFormatControl", "Sensor Width", "Width of the sensor.", "px",
               [&c] { return c.GetSensorWidth(); }, nullptr, nullptr);
        Number("SensorHeight", FeatureType::Integer, "ImageFormatControl", "Sensor Height", "Height of the sensor.", "px",
               [&c] { return c.GetSensorHeight(); }, nullptr, nullptr);
        // Width and OffsetX limit each other, so a write to either makes the other's bounds stale;
        // hence the invalidates lists on both. The cast in the setter sees values that have passed
        // the range check, so not negative ones.
        Number("Width", FeatureType::Integer, "ImageFormatControl", "Width", "Width of the image.", "px",
               [&c] { return c.GetWidth(); }, [&c](double v) { return c.SetWidth(static_cast<std::uint32_t>(v)); },
               [&c, lockedWhileAcquiring](FeatureState* s) {
                   s->min = kMinSide;
                   // What remains to the right of the offset, rounded down to a whole step. With a
                   // sensor 2592 wide and OffsetX at 100, the largest width is 2492; for the full
                   // sensor the offset has to go to 0 first.
                   s->max = std::floor((c.GetSensorWidth() - c.GetOffsetX()) / kWidthStep) * kWidthStep;
                   s->increment = kWidthStep;
                   lockedWhileAcquiring(s);
               })
            .info.invalidates = {"OffsetX"};
        // The same pairing as Width and OffsetX, in steps of 2.
        Number("Height", FeatureType::Integer, "ImageFormatControl", "Height", "Height of the image.", "px",
               [&c] { return c.GetHeight(); }, [&c](double v) { return c.SetHeight(static_cast<std::uint32_t>(v)); },
               [&c, lockedWhileAcquiring](FeatureState* s) {
                   s->min = kMinSide;
                   // For a sensor 1944 high with OffsetY at 4, this gives 1940.
                   s->max = std::floor((c.GetSensorHeight() - c.GetOffsetY()) / kHeightStep) * kHeightStep;
                   s->increment = kHeightStep;
                   lockedWhileAcquiring(s);
               })
            .info.invalidates = {"OffsetY"};
        Number("OffsetX", FeatureType::Integer, "ImageFormatControl", "Offset X", "Left edge of the image.", "px",
               [&c] { return c.GetOffsetX(); }, [&c](double v) { return c.SetOffsetX(static_cast<std::uint32_t>(v)); },
               [&c, lockedWhileAcquiring](FeatureState* s) {
                   // The room that the present width leaves: a 1280 sensor with Width 640 allows
                   // offsets up to 640, and at full width only 0 is left.
                   s->max = std::floor((c.GetSensorWidth() - c.GetWidth()) / kWidthStep) * kWidthStep;
                   s->increment = kWidthStep;
                   lockedWhileAcquiring(s);
               })
            .info.invalidates = {"Width"};
        Number("OffsetY", FeatureType::Integer, "ImageFormatControl", "Offset Y", "Top edge of the image.", "px",
               [&c] { return c.GetOffsetY(); }, [&c](double v) { return c.SetOffsetY(static_cast<std::uint32_t>(v)); },
               [&c, lockedWhileAcquiring](FeatureState* s) {
                   s->max = std::floor((c.GetSensorHeight() - c.GetHeight()) / kHeightStep) * kHeightStep;
                   s->increment = kHeightStep;
                   lockedWhileAcquiring(s);
               })
            .info.invalidates = {"Height"};
        {
            std::vector<std::string> entries;
            for (const auto& [entry, format] : kPixelFormats)
                entries.push_back(entry);
            // Lists the whole table as entries but two as available, so the others are known names
            // that cannot be chosen.
            Feature& f = Choice(
                "PixelFormat", "ImageFormatControl", "Pixel Format", "Format of the pixels.", entries,
                {"Mono8", "Mono16"}, // the simulation renders monochrome only
                [&c] {
                    for (std::size_t i = 0; i < kPixelFormats.size(); ++i)
                        if (kPixelFormats[i].second == c.GetPixelFormat())
                            return i;
                    // For a format missing from the table the first entry is reported, so reading
                    // never fails.
                    return std::size_t{0};
                },
                [&c](std::size_t i) { return c.SetPixelFormat(kPixelFormats.at(i).second); });
            // Keeps the function that Choice installed before replacing it. The new one must call
            // it, or no entry would be marked available and Write would refuse them all.
            auto available = f.state;
            f.state = [available, lockedWhileAcquiring](FeatureState* s) {
                available(s);
                lockedWhileAcquiring(s);
            };
        }

        Command("AcquisitionStart", "AcquisitionControl", "Acquisition Start", "Starts the acquisition.",
                [&c] { return c.StartAcquisition(); });
        Command("AcquisitionStop", "AcquisitionControl", "Acquisition Stop", "Stops the acquisition.",
                [&c] { return c.StopAcquisition(); });
        // Exactly the features that use lockedWhileAcquiring: starting or stopping changes their
        // lock, so their state has to be read again. A feature that gains or loses that lock must
        // be added or removed here too.
        m_features["AcquisitionStart"].info.invalidates = {"Width", "Height", "OffsetX", "OffsetY", "PixelFormat",
                                                           "TriggerMode"};
        m_features["AcquisitionStop"].info.invalidates = m_features["AcquisitionStart"].info.invalidates;
        // Not locked during acquisition. The bounds are the same for all models, so a rate such as
        // 500 passes here and is then judged by the camera.
        Number("AcquisitionFrameRate", FeatureType::Float, "AcquisitionControl", "Acquisition Frame Rate",
               "Frames a second while free-running.", "Hz", [&c] { return c.GetFrameRate(); },
               [&c](double v) { return c.SetFrameRate(v); },
               [](FeatureState* s) {
                   s->min = kMinFrameRate;
                   s->max = kMaxFrameRate;
               });
        // Index 1 is "Continuous"; the getter and setter rely on that position in the list.
        Choice("ExposureAuto", "AcquisitionControl", "Exposure Auto", "The camera chooses the exposure itself.",
               {"Off", "Continuous"}, {"Off", "Continuous"}, [&c] { return c.GetAutoExposure() ? 1u : 0u; },
               [&c](std::size_t i) { return c.SetAutoExposure(i == 1); })
            .info.invalidates = {"ExposureTime"};
        Number("ExposureTime", FeatureType::Float, "AcquisitionControl", "Exposure Time", "Exposure of each frame.", "us",
               [&c] { return c.GetExposureTime(); }, [&c](double v) { return c.SetExposureTime(v); },
               [&c](FeatureState* s) {
                   s->min = c.GetExposureTimeMin();
                   s->max = c.GetExposureTimeMax();
                   // While the camera chooses the exposure, State shows the time as ReadOnly and
                   // Write answers Busy, naming ExposureAuto as the cause. Switching ExposureAuto
                   // to "Off" frees it.
                   if (c.GetAutoExposure()) {
                       s->locked = true;
                       s->lockedBy = "ExposureAuto";
                   }
               });
        {
            Feature& f = Choice("TriggerMode", "AcquisitionControl", "Trigger Mode", "Frames on triggers only.",
                                {"Off", "On"}, {"Off", "On"}, [&c] { return c.GetTriggerMode() ? 1u : 0u; },
                                [&c](std::size_t i) { return c.SetTriggerMode(i == 1); });
            // Wrapped as for PixelFormat, so the entries stay available and the acquisition lock
            // is added.
            auto available = f.state;
            f.state = [available, lockedWhileAcquiring](FeatureState* s) {
                available(s);
                lockedWhileAcquiring(s);
            };
        }
        {
            std::vector<std::string> entries;
            for (const auto& [entry, source] : kTriggerSources)
                entries.push_back(entry);
            // Entries and available entries are the same list, and there is no acquisition lock,
            // so the source may be changed while images are being taken if the camera accepts it.
            Choice(
                "TriggerSource", "AcquisitionControl", "Trigger Source", "Where triggers come from.", entries, entries,
                [&c] {
                    for (std::size_t i = 0; i < kTriggerSources.size(); ++i)
                        if (kTriggerSources[i].second == c.GetTriggerSource())
                            return i;
                    return std::size_t{0};
                },
                [&c](std::size_t i) { return c.SetTriggerSource(kTriggerSources.at(i).second); });
        }
        Command("TriggerSoftware", "AcquisitionControl", "Trigger Software", "A trigger from software.",
                [&c] { return c.ExecuteSoftwareTrigger(); });

        // The limits are asked of the camera at each call, so models with different highest gains
        // need no table here.
        Number("Gain", FeatureType::Float, "AnalogControl", "Gain", "Amplification of the sensor signal.", "dB",
               [&c] { return c.GetGain(); }, [&c](double v) { return c.SetGain(v); },
               [&c](FeatureState* s) {
                   s->min = c.GetGainMin();
                   s->max = c.GetGainMax();
               });
    }

    CameraBase& m_camera;
    std::map<std::string, Feature> m_features; // fixed after construction
    // Needed beside the map, which sorts by name and would lose the order of Build.
    std::vector<std::string> m_order;
};

} // namespace

// The model is allocated here and no pointer to it is kept, so the caller owns it. The camera need
// not be open yet: construction does not touch it, and the methods answer NotOpen until it is.
FeatureModel* NewSimulatedFeatureModel(Corvane2::CameraBase& camera)
{
    return new SimulatedFeatureModel(camera);
}

} // namespace Corvane2Camera::detail
