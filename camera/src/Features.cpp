// Features.h over the per-camera feature models: the model lookup, typed access over the models'
// texts, settings files and user sets.
#include "CameraOperations.h"
#include "FeatureModel.h"

#include <Corvane2Camera/Features.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include <unistd.h>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;

// The lock is held across both the lookup and the creation, so two threads asking for a new camera
// at once get the same model instead of building two. The key is the camera's address and entries
// are not removed here, so a camera must outlive its use in this map. The returned pointer stays
// owned by the map; callers must not delete it.
FeatureModel* FeatureModelOf(Corvane2::CameraBase* camera)
{
    if (camera == nullptr)
        return nullptr;
    // Allocated with new and not deleted, so no static destructor can take the mutex or the models
    // away while other code is still running at exit.
    static std::mutex* const mutex = new std::mutex; // used until exit, like the cameras
    static auto* const models = new std::map<Corvane2::CameraBase*, std::unique_ptr<FeatureModel>>;
    std::lock_guard lock(*mutex);
    // operator[] inserts a null entry for a camera seen for the first time, which the test below
    // takes as the sign to build the model.
    std::unique_ptr<FeatureModel>& model = (*models)[camera];
    if (model == nullptr) {
        if (GenICamDevice* device = GenICamDeviceOf(camera))
            model.reset(NewGenICamFeatureModel(*device));
        else
            model.reset(NewSimulatedFeatureModel(*camera));
    }
    return model.get();
}

// Tries 15, 16, then 17 significant digits and stops at the first text that strtod reads back as
// the same double. So 0.1 stays "0.1", while 0.1 + 0.2 needs 17 digits and becomes
// "0.30000000000000004". A NaN equals nothing, so it runs through all three precisions and comes
// out as its printf text.
std::string FormatFloat(double value)
{
    char text[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

std::string FormatNumber(double value)
{
    // Whole numbers below 1e15 have at most 15 digits, so with a sign they fit the 32-byte buffer:
    // 40.0 gives "40". Larger, fractional and non-finite values go to FormatFloat, as 2.5 does.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    return FormatFloat(value);
}

// Accepts a whole text in decimal or with a 0x prefix. A leading zero does not mean octal: "010"
// is 10. *value is written even when the result is false, so callers that need a clean output must
// parse into a local.
bool ParseInteger(const std::string& text, long long* value)
{
    // strtoll would skip leading white space, so it is refused here; trailing characters are
    // caught by the end check below.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    // Hex goes through the unsigned parser so that full 64-bit patterns fit: "0xFFFFFFFFFFFFFFFF"
    // becomes -1 instead of overflowing. A bare "0x" is too short to count as hex, is read as
    // decimal 0 and then fails because the x is left over.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    *value = hex ? static_cast<long long>(std::strtoull(text.c_str() + 2, &end, 16))
                 : std::strtoll(text.c_str(), &end, 10);
    // errno catches overflow, *end catches trailing characters such as the "ms" in "12ms", and the
    // last test catches a text with no digits at all.
    return errno == 0 && end != nullptr && *end == '\0' && end != text.c_str() + (hex ? 2 : 0);
}

// Same whole-text rule as ParseInteger, and *value is likewise written on failure. The isfinite
// test is needed because strtod accepts "inf" and "nan" without setting errno; "1e999" is refused
// through errno.
bool ParseFloat(const std::string& text, double* value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return errno == 0 && end != text.c_str() && *end == '\0' && std::isfinite(*value);
}

// Matches whole words from the table, case included: "On" is accepted, "ON" is not. Unlike the
// number parsers, it leaves *value alone on failure.
bool ParseBoolean(const std::string& text, bool* value)
{
    static const std::map<std::string, bool> words = {{"true", true},  {"false", false}, {"1", true},
                                                      {"0", false},    {"on", true},     {"off", false},
                                                      {"True", true},  {"False", false}, {"On", true},
                                                      {"Off", false}};
    auto it = words.find(text);
    if (it == words.end())
        return false;
    *value = it->second;
    return true;
}

namespace {

// Shared answer for a null camera or a null name. A null name is replaced first because a
// std::string cannot be built from a null pointer.
CameraStatus NoCamera(FeatureError* error, const char* name)
{
    return Fail(error, CameraStatus::NotSupported, name != nullptr ? name : "", "no camera");
}

// --- settings text ------------------------------------------------------------------------------

constexpr const char* kSettingsHeader = "# Corvane2 camera settings, format 1";
constexpr int kMaxSelectorValues = 256; // an integer selector's values saved, at most

// Keeps a value on one line of the settings text, where tab separates name from value and newline
// ends the entry. The backslash is escaped too, otherwise a value holding a real backslash
// followed by t would come back from Unescape as a tab. Carriage returns are escaped because
// ParseSettings strips a raw one at the line end.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // Stepping past the escaped character here keeps it from starting another escape: two
        // backslashes and a t give one backslash and a t, not a tab. Unknown escapes yield the
        // character itself, so a hand-written \q becomes q.
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// Collects the settings text in out while SaveSettings walks the features. Trouble with one
// feature goes to failures, which may be null, and does not stop the save. SaveSettings
// initialises the members by position, so their order matters.
struct Saver {
    FeatureModel& model;
    std::vector<FeatureError>* failures;
    std::ostringstream out;

    void Failed(const FeatureError& error)
    {
        if (failures != nullptr)
            failures->push_back(error);
    }

    // Writes one name and value, with a leading tab when the line belongs to a selector block. The
    // name is written unescaped, so only the value may hold tabs or line breaks.
    void Line(const std::string& name, bool inBlock)
    {
        std::string value;
        FeatureError error;
        const CameraStatus status = model.Read(name, &value, &error);
        // A feature the camera does not implement, or does not offer now, has no value to keep.
        if (status == CameraStatus::NotSupported || status == CameraStatus::Busy)
            return;
        if (status != CameraStatus::Ok) {
            Failed(error);
            return;
        }
        out << (inBlock ? "\t" : "") << name << '\t' << Escape(value) << '\n';
    }

    /// The values a selector takes, in the order the camera gives them.
    bool SelectorValues(const std::string& selector, const FeatureInfo& info, std::vector<std::string>* values)
    {
        FeatureState state;
        FeatureError error;
        if (model.State(selector, &state, &error) != CameraStatus::Ok) {
            Failed(error);
            return false;
        }
        if (info.type == FeatureType::Enumeration) {
            *values = state.availableEntries;
            return true;
        }
        if (info.type == FeatureType::Integer) {
            // An increment of zero or less would keep the loop from advancing, so 1 is used
            // instead. With min 0, max 6 and increment 2 the values are 0, 2, 4 and 6; a wide
            // range stops after kMaxSelectorValues entries.
            const double step = state.increment > 0 ? state.increment : 1.0;
            for (double v = state.min; v <= state.max && values->size() < kMaxSelectorValues; v += step)
                values->push_back(FormatNumber(v));
            return true;
        }
        // Other types cannot be stepped through. This is not recorded as a failure; Block then
        // writes just the selector's own line.
        return false;
    }

    // Saves the selected features once per selector value. Reading them means really moving the
    // selector on the camera, so its setting changes during a save and is put back at the end. For
    // a selector S with values A and B, now at A, the text is S=A with its tabbed lines, S=B with
    // its tabbed lines, then S=A alone. LoadSettings replays the lines in that order, so each
    // tabbed line is written under the right selection.
    void Block(const std::string& selector, const FeatureInfo& info, const std::set<std::string>& saved)
    {
        std::string current;
        FeatureError error;
        // Without the current value the selector could not be put back afterwards, so the block is
        // given up before anything is written.
        if (model.Read(selector, &current, &error) != CameraStatus::Ok) {
            Failed(error);
            return;
        }
        std::vector<std::string> values;
        if (!SelectorValues(selector, info, &values))
            values.clear();
        for (const std::string& value : values) {
            // A value that cannot be selected is skipped whole. Reading on would store the
            // features of the previous selection under this value's name.
            if (model.Write(selector, value, &error) != CameraStatus::Ok) {
                Failed(error);
                continue;
            }
            out << selector << '\t' << Escape(value) << '\n';
            // Features outside the saved set are left out, since they would not be restorable from
            // a settings file.
            for (const std::string& selected : info.selected)
                if (saved.count(selected) != 0)
                    Line(selected, true);
        }
        // The selector's own value last, so that loading leaves it as it was.
        if (!values.empty() && model.Write(selector, current, &error) != CameraStatus::Ok)
            Failed(error);
        out << selector << '\t' << Escape(current) << '\n';
    }
};

// One parsed line. hasValue tells a name with no tab, which LoadSettings reports as an error, from
// a name followed by a tab and an empty value, which is written.
struct SettingsLine {
    std::string name;
    std::string value;
    bool inBlock = false;
    bool hasValue = false;
};

// Splits the text into lines without asking the camera anything; blank and # lines are dropped. A
// tab, "Gain", a tab and "2" give name Gain, value 2 and inBlock true.
std::vector<SettingsLine> ParseSettings(const std::string& text)
{
    std::vector<SettingsLine> lines;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        // Allows files edited with CRLF line ends. A carriage return belonging to a value is not
        // lost, since Escape wrote it as \r.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        SettingsLine line;
        std::size_t start = 0;
        while (start < raw.size() && raw[start] == '\t')
            ++start;
        line.inBlock = start > 0;
        if (start == raw.size() || raw[start] == '#')
            continue;
        // Only the first tab after the name separates; further raw tabs stay part of the value.
        const std::size_t tab = raw.find('\t', start);
        line.name = raw.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (tab != std::string::npos) {
            line.hasValue = true;
            line.value = Unescape(raw.substr(tab + 1));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace
} // namespace Corvane2Camera::detail

namespace Corvane2Camera {

using Corvane2::CameraStatus;
using detail::Fail;
using detail::FeatureModel;
using detail::FeatureModelOf;

const char* FeatureRootName()
{
    return "Root";
}

// The list is emptied before the camera is looked up, so a failed lookup does not leave old names
// behind. names must not be null.
CameraStatus FeatureNames(Corvane2::CameraBase* camera, std::vector<std::string>* names)
{
    names->clear();
    FeatureModel* model = FeatureModelOf(camera);
    return model != nullptr ? model->Names(names, nullptr) : CameraStatus::NotSupported;
}

// *info is reset first, so a null camera or name leaves defaults rather than the caller's earlier
// contents. GetFeatureState and ReadFeature treat their outputs the same way.
CameraStatus GetFeatureInfo(Corvane2::CameraBase* camera, const char* name, FeatureInfo* info, FeatureError* error)
{
    *info = FeatureInfo{};
    FeatureModel* model = FeatureModelOf(camera);
    if (model == nullptr || name == nullptr)
        return detail::NoCamera(error, name);
    return model->Info(name, info, error);
}

CameraStatus GetFeatureState(Corvane2::CameraBase* camera, const char* name, FeatureState* state, FeatureError* error)
{
    *state = FeatureState{};
    FeatureModel* model = FeatureModelOf(camera);
    if (model == nullptr || name == nullptr)
        return detail::NoCamera(error, name);
    return model->State(name, state, error);
}

CameraStatus ReadFeature(Corvane2::CameraBase* camera, const char* name, std::string* value, FeatureError* error)
{
    value->clear();
    FeatureModel* model = FeatureModelOf(camera);
    if (model == nullptr || name == nullptr)
        return detail::NoCamera(error, name);
    return model->Read(name, value, error);
}

CameraStatus WriteFeature(Corvane2::CameraBase* camera, const char* name, const char* value, FeatureError* error)
{
    FeatureModel* model = FeatureModelOf(camera);
    if (model == nullptr || name == nullptr)
        return detail::NoCamera(error, name);
    // Caught here because the model takes a std::string, which cannot be built from null. An empty
    // text is passed on for the model to judge.
    if (value == nullptr)
        return Fail(error, CameraStatus::OutOfRange, name, "no value");
    return model->Write(name, value, error);
}

namespace {

/// The feature's type, checked against what a typed call accepts (no request to the camera).
CameraStatus CheckType(FeatureModel* model, const char* name, std::initializer_list<FeatureType> accepted,
                       const char* what, FeatureError* error)
{
    // Typed calls hand over FeatureModelOf's result and the name unchecked. They may use both only
    // after this function has returned Ok.
    if (model == nullptr || name == nullptr)
        return detail::NoCamera(error, name);
    FeatureInfo info;
    if (const CameraStatus status = model->Info(name, &info, error); status != CameraStatus::Ok)
        return status;
    for (FeatureType type : accepted)
        if (info.type == type)
            return CameraStatus::Ok;
    return Fail(error, CameraStatus::NotSupported, name, std::string("not ") + what);
}

} // namespace

CameraStatus ReadFeatureInteger(Corvane2::CameraBase* camera, const char* name, std::int64_t* value,
                                FeatureError* error)
{
    *value = 0;
    FeatureModel* model = FeatureModelOf(camera);
    if (const CameraStatus s = CheckType(model, name, {FeatureType::Integer}, "an integer", error); s != CameraStatus::Ok)
        return s;
    std::string text;
    if (const CameraStatus s = model->Read(name, &text, error); s != CameraStatus::Ok)
        return s;
    // Parsed into a local because ParseInteger writes its output even when it fails; this way
    // *value stays 0 on an error.
    long long v = 0;
    if (!detail::ParseInteger(text, &v))
        return Fail(error, CameraStatus::NotSupported, name, "the camera gave '" + text + "'");
    *value = v;
    return CameraStatus::Ok;
}

CameraStatus WriteFeatureInteger(Corvane2::CameraBase* camera, const char* name, std::int64_t value,
                                 FeatureError* error)
{
    FeatureModel* model = FeatureModelOf(camera);
    if (const CameraStatus s = CheckType(model, name, {FeatureType::Integer}, "an integer", error); s != CameraStatus::Ok)
        return s;
    return model->Write(name, std::to_string(value), error);
}

// Integer features are accepted as well, so callers can read any number as a double. Integers
// beyond 2^53 may be rounded by the conversion.
CameraStatus ReadFeatureFloat(Corvane2::CameraBase* camera, const char* name, double* value, FeatureError* error)
{
    *value = 0.0;
    FeatureModel* model = FeatureModelOf(camera);
    if (const CameraStatus s = CheckType(model, name, {FeatureType::Float, FeatureType::Integer}, "a number", error);
        s != CameraStatus::Ok)
        return s;
    std::string text;
    if (const CameraStatus s = model->Read(name, &text, error); s != CameraStatus::Ok)
        return s;
    long long integer = 0;
    // A text such as "12" is taken here; "2.5" fails at the point and goes on to ParseFloat.
    if (detail::ParseInteger(text, &integer)) {
        *value = static_cast<double>(integer);
        return CameraStatus::Ok;
    }
    if (!detail::ParseFloat(text, value))
        return Fail(error, CameraStatus::NotSupported, name, "the camera gave '" + text + "'");
    return CameraStatus::Ok;
}

CameraStatus WriteFeatureFloat(Corvane2::CameraBase* camera, const char* name, double value, FeatureError* error)
{
    FeatureModel* model = FeatureModelOf(camera);
    if (const CameraStatus s = CheckType(model, name, {FeatureType::Float, FeatureType::Integer}, "a number", error);
        s != CameraStatus::Ok)
        return s;
    // FormatFloat would turn these into texts like "inf" or "nan", so they are refused before
    // reaching the model.
    if (!std::isfinite(value))
        return Fail(error, CameraStatus::OutOfRange, name, "not a finite number");
    // The round-trip format keeps the exact double. For an Integer feature 5.0 goes out as "5",
    // while 2.5 goes out as "2.5" and is left to the model.
    return model->Write(name, detail::FormatFloat(value), error);
}

// *value is true just for the exact text "true", the same word WriteFeatureBoolean sends; a failed
// call leaves it false.
CameraStatus ReadFeatureBoolean(Corvane2::CameraBase* camera, const char* name, bool* value, FeatureError* error)
{
    *value = false;
    FeatureModel* model = FeatureModelOf(camera);
    if (const CameraStatus s = CheckType(model, name, {FeatureType::Boolean}, "a boolean", error); s != CameraStatus::Ok)
        return s;
    std::string text;
    if (const CameraStatus s = model->Read(name, &text, error); s != CameraStatus::Ok)
        return s;
    *value = text == "true";
    return CameraStatus::Ok;
}

CameraStatus WriteFeatureBoolean(Corvane2::CameraBase* camera, const char* name, bool value, FeatureError* error)
{
    FeatureModel* model = FeatureModelOf(camera);
    if (const CameraStatus s = CheckType(model, name, {FeatureType::Boolean}, "a boolean", error); s != CameraStatus::Ok)
        return s;
    return model->Write(name, value ? "true" : "false", error);
}

// The feature's type is not checked here; a name that is not a command is left to the model's
// Execute.
CameraStatus ExecuteFeature(Corvane2::CameraBase* camera, const char* name, FeatureError* error)
{
    FeatureModel* model = FeatureModelOf(camera);
    if (model == nullptr || name == nullptr)
        return detail::NoCamera(error, name);
    return model->Execute(name, error);
}

// --- settings -----------------------------------------------------------------------------------

CameraStatus SaveSettings(Corvane2::CameraBase* camera, std::string* text, std::vector<FeatureError>* failures)
{
    text->clear();
    if (failures != nullptr)
        failures->clear();
    FeatureModel* model = FeatureModelOf(camera);
    if (model == nullptr)
        return CameraStatus::NotSupported;
    std::vector<std::string> names;
    FeatureError error;
    // Without the feature list there is nothing to save, so this failure ends the call with text
    // empty. Failures of single features later on are just listed, and the call still returns Ok;
    // callers wanting a complete save must look at failures.
    if (const CameraStatus status = model->SettingsFeatures(&names, &error); status != CameraStatus::Ok) {
        if (failures != nullptr)
            failures->push_back(error);
        return status;
    }
    // The set serves the membership tests; names is kept beside it because it holds the node-map
    // order in which lines are written.
    const std::set<std::string> saved(names.begin(), names.end());
    detail::Saver saver{*model, failures, {}};
    saver.out << detail::kSettingsHeader << '\n'
              << "# camera: " << camera->GetVendorName() << ' ' << camera->GetModelName() << ' '
              << camera->GetSerialNumber() << '\n'
              << "# One feature a line, Name<TAB>Value, in the camera's node-map order. A line that starts\n"
              << "# with a tab belongs to the selector line above it.\n";
    // Gathered before the first line is written, so the grouping below does not depend on selector
    // changes made by Block.
    std::map<std::string, FeatureInfo> infos;
    for (const std::string& name : names)
        model->Info(name, &infos[name], nullptr);
    for (const std::string& name : names) {
        const FeatureInfo& info = infos[name];
        // Only selectors that are saved themselves count. A feature whose selectors are all
        // outside the settings has no block to go in and gets a plain line with its present value.
        bool inBlock = false;
        for (const std::string& selector : info.selectedBy)
            inBlock = inBlock || saved.count(selector) != 0;
        if (inBlock)
            continue; // saved in its selector's block
        // A selector that selects nothing in the saved set needs no block, so it is written as a
        // plain line and not moved through its values.
        bool selects = false;
        for (const std::string& selected : info.selected)
            selects = selects || saved.count(selected) != 0;
        if (selects)
            saver.Block(name, info, saved);
        else
            saver.Line(name, false);
    }
    *text = saver.out.str();
    return CameraStatus::Ok;
}

// Writes the lines in file order, tries some refused ones a second time, then drops failures that
// turn out not to matter. One bad line does not stop the others, so the camera may be partly
// changed when an error is returned. The result is the status of the first failure left over, or
// Ok.
CameraStatus LoadSettings(Corvane2::CameraBase* camera, const std::string& text, std::vector<FeatureError>* failures)
{
    if (failures != nullptr)
        failures->clear();
    FeatureModel* model = FeatureModelOf(camera);
    if (model == nullptr)
        return CameraStatus::NotSupported;
    // The header is a # line and is skipped like other comments, so a text without it loads as
    // well.
    const std::vector<detail::SettingsLine> lines = detail::ParseSettings(text);
    std::vector<FeatureError> failed;
    std::vector<std::size_t> retry; // lines outside selector blocks that may succeed once the rest is set
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const detail::SettingsLine& line = lines[i];
        FeatureError error;
        if (!line.hasValue) {
            failed.push_back({CameraStatus::OutOfRange, line.name, "no value on the line"});
            continue;
        }
        const CameraStatus status = model->Write(line.name, line.value, &error);
        if (status == CameraStatus::NotOpen || status == CameraStatus::ControlLost) {
            failed.push_back(error);
            break; // nothing more can be written
        }
        if (status == CameraStatus::Ok)
            continue;
        const bool mayDependOnOthers = status == CameraStatus::Busy || status == CameraStatus::OutOfRange;
        // retry stores the position the error is about to take in failed, hence the push before
        // the one below. Tabbed lines are left out because the selector has moved on by the second
        // pass. A selector line followed by tabbed lines is left out too: writing it alone would
        // not bring its block back.
        if (mayDependOnOthers && !line.inBlock && (i + 1 == lines.size() || !lines[i + 1].inBlock))
            retry.push_back(failed.size());
        failed.push_back(error);
    }
    // A value refused because of another feature (a lock, a bound) that a later line changed.
    std::set<std::size_t> recovered;
    // Each candidate gets one more write, in file order. The line is found again through the name
    // in the error, so a model must report the name it was given. For example, a width refused
    // because an offset was still large succeeds once a later line has lowered the offset.
    for (std::size_t index : retry) {
        FeatureError error;
        const std::string& name = failed[index].feature;
        // Searched from the end, so a name that occurs several times gets its last value, the one
        // the file should leave in force.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->name == name && it->hasValue) {
                if (model->Write(name, it->value, &error) == CameraStatus::Ok)
                    recovered.insert(index);
                break;
            }
    }
    // A feature that cannot be written now (locked by another, or read-only at the moment) but
    // already holds the value the line asks for is restored: a camera's own file loads back.
    for (std::size_t index : retry) {
        // Only Busy qualifies. A value still out of range after the second pass stays a failure.
        if (recovered.count(index) != 0 || failed[index].status != CameraStatus::Busy)
            continue;
        const std::string& name = failed[index].feature;
        std::string current;
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->name == name && it->hasValue) {
                // Texts are compared as they stand, so "1.0" in the file does not match a camera
                // that reads "1".
                if (model->Read(name, &current, nullptr) == CameraStatus::Ok && current == it->value)
                    recovered.insert(index);
                break;
            }
    }
    CameraStatus result = CameraStatus::Ok;
    // Recovered entries are skipped here instead of being erased earlier, because erasing would
    // shift the positions held in retry and recovered.
    for (std::size_t i = 0; i < failed.size(); ++i) {
        if (recovered.count(i) != 0)
            continue;
        if (result == CameraStatus::Ok)
            result = failed[i].status;
        if (failures != nullptr)
            failures->push_back(failed[i]);
    }
    return result;
}

// Features that could not be read do not prevent the file from being written; they are in failures
// while the result is Ok. The camera is read before the path is checked, so a bad path is reported
// after the save walk.
CameraStatus SaveSettingsFile(Corvane2::CameraBase* camera, const char* path, std::vector<FeatureError>* failures)
{
    std::string text;
    std::vector<FeatureError> local;
    // Falls back to a local list so that the code below can add errors without testing for null.
    std::vector<FeatureError>* list = failures != nullptr ? failures : &local;
    const CameraStatus status = SaveSettings(camera, &text, list);
    if (status != CameraStatus::Ok)
        return status;
    if (path == nullptr || *path == '\0') {
        list->push_back({CameraStatus::NotSupported, "", "no file name"});
        return CameraStatus::NotSupported;
    }
    // Written beside the file and renamed over it: a failed save leaves the old file whole.
    const std::string temporary = std::string(path) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test because buffered text may reach the disk only now; a full disk
        // would otherwise go unnoticed until after the rename.
        out.close();
        if (!out) {
            // Taken before std::remove, which may change errno.
            const std::string reason = std::strerror(errno);
            std::remove(temporary.c_str());
            list->push_back({CameraStatus::NotSupported, "", std::string("cannot write ") + path + ": " + reason});
            return CameraStatus::NotSupported;
        }
    }
    // The temporary name is in the same directory, so this is a rename within one file system, and
    // on POSIX it replaces an existing file in one step.
    if (std::rename(temporary.c_str(), path) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        list->push_back({CameraStatus::NotSupported, "", std::string("cannot write ") + path + ": " + reason});
        return CameraStatus::NotSupported;
    }
    return CameraStatus::Ok;
}

// Reads the whole file before anything is written to the camera, so a file that cannot be opened
// changes no settings.
CameraStatus LoadSettingsFile(Corvane2::CameraBase* camera, const char* path, std::vector<FeatureError>* failures)
{
    if (failures != nullptr)
        failures->clear();
    // A stream must not be opened from a null pointer, so a null path is replaced first.
    std::ifstream in(path != nullptr ? path : "", std::ios::binary);
    if (!in) {
        if (failures != nullptr)
            failures->push_back({CameraStatus::NotSupported, "",
                                 std::string("cannot read ") + (path != nullptr ? path : "") + ": " +
                                     std::strerror(errno)});
        return CameraStatus::NotSupported;
    }
    std::ostringstream text;
    // For an empty file this sets the fail bit on text, but str() still gives an empty string, so
    // LoadSettings finds no lines to write.
    text << in.rdbuf();
    return LoadSettings(camera, text.str(), failures);
}

// --- user sets ----------------------------------------------------------------------------------

CameraStatus UserSets(Corvane2::CameraBase* camera, std::vector<std::string>* sets)
{
    sets->clear();
    FeatureState state;
    const CameraStatus status = GetFeatureState(camera, "UserSetSelector", &state, nullptr);
    if (status != CameraStatus::Ok)
        return status;
    *sets = state.availableEntries;
    return CameraStatus::Ok;
}

namespace {

// The command acts on whichever set is selected, so the selector must be written first and the
// command is not run if that fails. The selector is left at the chosen set afterwards.
CameraStatus RunUserSet(Corvane2::CameraBase* camera, const char* set, const char* command, FeatureError* error)
{
    if (set == nullptr)
        return Fail(error, CameraStatus::OutOfRange, "UserSetSelector", "no user set");
    if (const CameraStatus s = WriteFeature(camera, "UserSetSelector", set, error); s != CameraStatus::Ok)
        return s;
    return ExecuteFeature(camera, command, error);
}

/// UserSetDefault where the camera has it, else the older UserSetDefaultSelector.
const char* DefaultSetFeature(Corvane2::CameraBase* camera)
{
    // Any failure of the lookup, a null camera included, picks the older name. The read or write
    // that follows then reports the actual error to the caller.
    FeatureInfo info;
    return GetFeatureInfo(camera, "UserSetDefault", &info, nullptr) == CameraStatus::Ok ? "UserSetDefault"
                                                                                       : "UserSetDefaultSelector";
}

} // namespace

CameraStatus LoadUserSet(Corvane2::CameraBase* camera, const char* set, FeatureError* error)
{
    return RunUserSet(camera, set, "UserSetLoad", error);
}

CameraStatus SaveUserSet(Corvane2::CameraBase* camera, const char* set, FeatureError* error)
{
    return RunUserSet(camera, set, "UserSetSave", error);
}

CameraStatus GetDefaultUserSet(Corvane2::CameraBase* camera, std::string* set, FeatureError* error)
{
    return ReadFeature(camera, DefaultSetFeature(camera), set, error);
}

// Writes the choice of default set only; it neither loads nor stores a set. A null set is refused
// by WriteFeature as OutOfRange.
CameraStatus SetDefaultUserSet(Corvane2::CameraBase* camera, const char* set, FeatureError* error)
{
    return WriteFeature(camera, DefaultSetFeature(camera), set, error);
}

} // namespace Corvane2Camera
