// The feature model (Features.h) on fake GigE Vision cameras, each case with the fake camera's own
// GenICam file and with the project's own (tests/camera/data/FeatureCamera.xml), read back
// independently with arv-tool-0.8. Runs through tools/private-network only.
#include "FakeCameras.h"
#include "../support/NetworkCounters.h"

#include <Corvane2Camera/Cameras.h>
#include <Corvane2Camera/Features.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2Test::FakeCamera;
using Corvane2Test::ReadWithArvTool;
using Corvane2Test::UdpDatagramsSent;
using Corvane2Test::WriteWithArvTool;
using namespace Corvane2Camera;

// The fake process, AddGigECamera and arv-tool all use this one address, so they talk to the same
// device. The tests of this program share it too: the fake of one test is gone before the next
// starts, because it dies with its fixture.
constexpr const char* kAddress = "127.0.0.2";

/// Control round trips that `work` sends: the fewest of three tries (Aravis's heartbeat adds one
/// now and then).
template <class Work>
long long RoundTrips(Work work) {
    // -1 stands for "no try yet", so the first count is taken as it is. With counts of 4, 3 and 3
    // the result is 3, the try with the extra heartbeat being dropped.
    long long fewest = -1;
    // The work runs three times, so a caller may only pass something that can be repeated with the
    // same cost, such as a read. Fixture helpers that close and reopen the camera don't belong in
    // it, as their own traffic would be counted.
    for (int i = 0; i < 3; ++i) {
        const long long before = UdpDatagramsSent();
        work();
        // A request and its answer are two datagrams, hence the division: 6 datagrams make 3 round
        // trips. Integer division also drops a single odd datagram.
        const long long trips = (UdpDatagramsSent() - before) / 2;
        if (fewest < 0 || trips < fewest)
            fewest = trips;
    }
    return fewest;
}

// The test parameter is a path to a GenICam file, and the empty string selects the fake camera's
// built-in one.
bool Stock(const std::string& xml) { return xml.empty(); }

// Gives each test a fresh fake camera, so values written by one test don't reach the next and the
// tests can rely on start values such as a width of 512. The camera is opened in SetUp and closed
// in TearDown, and the fake process is stopped after that, when the fixture's members are
// destroyed.
class Features : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // Comes before anything is started. A fatal failure here or further down in SetUp makes
        // GoogleTest skip the test body, but TearDown still runs.
        ASSERT_EQ(Corvane2Test::PrivateNetworkProblem(), "") << "runs through tools/private-network only";
        m_fake = std::make_unique<FakeCamera>(
            kAddress, "C2-FEAT", Stock(GetParam()) ? std::vector<std::string>{} : std::vector<std::string>{"-g", GetParam()});
        // Start returns only once the control port is bound, so the Open below doesn't race the
        // starting process.
        ASSERT_TRUE(m_fake->Start());
        m_camera = AddGigECamera(kAddress);
        ASSERT_NE(m_camera, nullptr);
        ASSERT_EQ(m_camera->Open(), CameraStatus::Ok);
    }
    void TearDown() override {
        // The pointer is still null when SetUp stopped before AddGigECamera.
        if (m_camera != nullptr)
            m_camera->Close();
    }

    bool Ours() const { return !Stock(GetParam()); }
    // The two GenICam files name the exposure feature differently, so tests that run with both ask
    // for the name here instead of spelling it out.
    const char* Exposure() const { return Ours() ? "ExposureTime" : "ExposureTimeAbs"; }

    // Uses EXPECT because GoogleTest's ASSERT macros can't be used in a function that returns a
    // value. After a failure the caller gets whatever is in the string, normally an empty one, and
    // its own comparison is then likely to fail too.
    std::string Read(const char* name) {
        std::string value;
        FeatureError error;
        EXPECT_EQ(ReadFeature(m_camera, name, &value, &error), CameraStatus::Ok) << name << ": " << error.reason;
        return value;
    }

    /// arv-tool reads (and writes) the device while this process has it closed: a camera has
    /// one controller at a time.
    std::string Tool(const std::string& feature) {
        // Giving up control has to come first, or the tool would meet a device that already has a
        // controller. Open must follow before the test goes on, since feature calls on a closed
        // camera answer NotOpen.
        m_camera->Close();
        const std::string value = ReadWithArvTool(kAddress, feature);
        EXPECT_EQ(m_camera->Open(), CameraStatus::Ok);
        return value;
    }
    // Changes the device without this process taking part, which lets a test check that a later
    // load really restores values.
    bool ToolWrite(const std::string& feature, const std::string& value) {
        m_camera->Close();
        const bool written = WriteWithArvTool(kAddress, feature, value);
        EXPECT_EQ(m_camera->Open(), CameraStatus::Ok);
        return written;
    }

    // Owns the process; destroying it kills the fake, which happens after TearDown has closed the
    // camera.
    std::unique_ptr<FakeCamera> m_fake;
    CameraBase* m_camera = nullptr;
};

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so neither the
// file path nor the empty string could serve directly.
std::string XmlName(const ::testing::TestParamInfo<std::string>& info) {
    return Stock(info.param) ? "StockXml" : "OwnXml";
}

// Runs each TEST_P below twice, once per GenICam file. CORVANE2_FEATURE_XML is a macro that the
// build has to define as the path of the project's own file.
INSTANTIATE_TEST_SUITE_P(GenICam, Features, ::testing::Values(std::string(), std::string(CORVANE2_FEATURE_XML)),
                         XmlName);

// --- the tree -----------------------------------------------------------------------------------

TEST_P(Features, TreeFromTheRootReachesEveryListedFeatureWithItsMetadataAndSendsNoRequest) {
    std::vector<std::string> names;
    std::map<std::string, FeatureInfo> infos;
    // An ASSERT inside the lambda leaves only the lambda, not the test. The checks on the
    // collected names and infos afterwards therefore still run.
    const long long trips = RoundTrips([&] {
        ASSERT_EQ(FeatureNames(m_camera, &names), CameraStatus::Ok);
        for (const std::string& name : names)
            ASSERT_EQ(GetFeatureInfo(m_camera, name.c_str(), &infos[name]), CameraStatus::Ok) << name;
    });
    EXPECT_EQ(trips, 0) << "metadata comes from the node map Open downloaded";
    ASSERT_FALSE(names.empty());

    // Walking from the root reaches categories and features; every child is a known feature.
    std::set<std::string> reached;
    // A depth-first walk with an explicit stack. It doesn't look up whether a name was reached
    // before, so a feature listed by two categories is visited twice, and the walk ends only as
    // long as no category leads back to itself.
    std::vector<std::string> stack{FeatureRootName()};
    while (!stack.empty()) {
        const std::string name = stack.back();
        stack.pop_back();
        // Has to precede the lookup of the children, because operator[] on the map would silently
        // add an empty entry for an unknown name.
        ASSERT_EQ(infos.count(name), 1u) << name << " is listed by a category but not a feature";
        reached.insert(name);
        // With the stock file, children that aren't known features are passed over. With the
        // project's file they are pushed all the same, so that the check above fails on them.
        for (const std::string& child : infos[name].children)
            if (infos.count(child) != 0 || Ours())
                stack.push_back(child);
    }
    for (const char* name : {"Width", "Height", "PixelFormat", "AcquisitionStart", "TriggerMode", "PayloadSize"})
        EXPECT_EQ(reached.count(name), 1u) << name;
    EXPECT_EQ(infos["Root"].type, FeatureType::Category);
    EXPECT_EQ(infos["Width"].type, FeatureType::Integer);
    EXPECT_EQ(infos[Exposure()].type, FeatureType::Float);
    EXPECT_EQ(infos["PixelFormat"].type, FeatureType::Enumeration);
    EXPECT_EQ(infos["AcquisitionStart"].type, FeatureType::Command);
    EXPECT_EQ(infos["DeviceVendorName"].type, FeatureType::String);
    // This is the access the GenICam file declares, known without asking the camera. The access
    // that applies at the moment is part of FeatureState and can be narrower, for example while a
    // feature is locked.
    EXPECT_EQ(infos["DeviceVendorName"].declaredAccess, FeatureAccess::ReadOnly);
    EXPECT_EQ(infos["Width"].declaredAccess, FeatureAccess::ReadWrite);
    EXPECT_EQ(infos["PixelFormat"].displayName, Ours() ? "Pixel Format" : "Pixel format");
    EXPECT_NE(std::find(infos["PixelFormat"].entries.begin(), infos["PixelFormat"].entries.end(), "Mono16"),
              infos["PixelFormat"].entries.end());
    // Value dependencies: the payload follows the image size.
    EXPECT_NE(std::find(infos["Width"].invalidates.begin(), infos["Width"].invalidates.end(), "PayloadSize"),
              infos["Width"].invalidates.end());
    // A feature that no category lists is still there (the stock file's GainRaw).
    EXPECT_EQ(infos.count("GainRaw"), 1u);

    if (!Ours()) {
        // The stock file's trigger registers follow TriggerSelector through an index.
        const auto& inv = infos["TriggerSelector"].invalidates;
        EXPECT_NE(std::find(inv.begin(), inv.end(), "TriggerMode"), inv.end());
        return;
    }
    // From here on the expectations mirror the project's own XML file exactly, including units,
    // tooltips and the order of lists, so a change to that file has to be made here as well.
    EXPECT_EQ(infos["ExposureTime"].unit, "us");
    EXPECT_EQ(infos["ExposureTime"].representation, FeatureRepresentation::Logarithmic);
    EXPECT_EQ(infos["Gain"].unit, "dB");
    EXPECT_EQ(infos["Width"].unit, "px");
    EXPECT_EQ(infos["Width"].tooltip, "Width of the image.");
    EXPECT_EQ(infos["Width"].visibility, FeatureVisibility::Beginner);
    EXPECT_EQ(infos["BinningHorizontal"].visibility, FeatureVisibility::Expert);
    EXPECT_EQ(infos["DeviceScratch"].visibility, FeatureVisibility::Guru);
    EXPECT_EQ(infos["DeviceScratch"].representation, FeatureRepresentation::HexNumber);
    EXPECT_EQ(infos["DeviceTemperature"].pollingTimeMs, 1000);
    EXPECT_EQ(infos["Width"].pollingTimeMs, 0);
    EXPECT_EQ(infos["ReverseX"].type, FeatureType::Boolean);
    EXPECT_EQ(infos["LUTData"].type, FeatureType::Register);
    EXPECT_EQ(infos["TriggerSelector"].selected,
              (std::vector<std::string>{"TriggerMode", "TriggerSource", "TriggerActivation"}));
    // The reverse direction of the list above: the selector names its features, and each of them
    // names its selector.
    EXPECT_EQ(infos["TriggerSource"].selectedBy, (std::vector<std::string>{"TriggerSelector"}));
    // Metadata lists all declared entries, Mono12 included, although the camera doesn't offer that
    // one at present; the state test expects it to be left out of availableEntries.
    EXPECT_EQ(infos["PixelFormat"].entries,
              (std::vector<std::string>{"Mono8", "Mono12", "Mono16", "RGB8", "BayerRG8"}));
    // Tells whether writing the first feature makes a value, bound, lock or entry list of the
    // second one out of date.
    auto invalidates = [&](const char* written, const char* stale) {
        const auto& list = infos[written].invalidates;
        return std::find(list.begin(), list.end(), stale) != list.end();
    };
    EXPECT_TRUE(invalidates("ExposureAuto", "ExposureTime")) << "lock and invalidator";
    EXPECT_TRUE(invalidates("OffsetX", "WidthMax"));
    EXPECT_TRUE(invalidates("OffsetX", "Width")) << "its maximum follows OffsetX";
    EXPECT_TRUE(invalidates("TriggerSelector", "TriggerMode"));
    EXPECT_TRUE(invalidates("PixelFormat", "TestPattern")) << "entry availability";
    EXPECT_TRUE(invalidates("TriggerMode", "AcquisitionFrameRate")) << "lock";
    // The counterpart to the checks above: a list that simply named every feature would fail here.
    EXPECT_FALSE(invalidates("Width", "Height"));
    // Helpers of the node map are no features of the tree.
    EXPECT_EQ(infos.count("WidthRegister"), 0u);
    EXPECT_EQ(infos.count("ExposureLocked"), 0u);
}

TEST_P(Features, StateGivesBoundsEntriesAndLocksAsTheCameraHasThemNow) {
    FeatureState state;
    ASSERT_EQ(GetFeatureState(m_camera, "Width", &state), CameraStatus::Ok);
    EXPECT_TRUE(state.implemented && state.available && !state.locked);
    EXPECT_EQ(state.access, FeatureAccess::ReadWrite);
    // The files differ in their bounds: the project's file allows widths of 16, 20, 24 and so on
    // up to 2048, the stock file every integer from 1.
    EXPECT_EQ(state.min, Ours() ? 16.0 : 1.0);
    EXPECT_EQ(state.max, 2048.0);
    EXPECT_EQ(state.increment, Ours() ? 4.0 : 1.0);
    ASSERT_EQ(GetFeatureState(m_camera, "DeviceVendorName", &state), CameraStatus::Ok);
    EXPECT_EQ(state.access, FeatureAccess::ReadOnly);
    if (!Ours())
        return;
    ASSERT_EQ(GetFeatureState(m_camera, "PixelFormat", &state), CameraStatus::Ok);
    // Only entries usable now are listed, so Mono12 is absent here while the metadata still has
    // it.
    EXPECT_EQ(state.availableEntries, (std::vector<std::string>{"Mono8", "Mono16", "RGB8", "BayerRG8"}));
    ASSERT_EQ(GetFeatureState(m_camera, "TestPattern", &state), CameraStatus::Ok);
    EXPECT_EQ(state.availableEntries.size(), 3u) << "Grey and Ramp need Mono8, which is set";
    // The change of pixel format takes Grey and Ramp away, so TestPattern goes from three entries
    // to Off alone. This shows that the state is worked out at each call and not kept from the
    // previous one.
    ASSERT_EQ(WriteFeature(m_camera, "PixelFormat", "Mono16"), CameraStatus::Ok);
    ASSERT_EQ(GetFeatureState(m_camera, "TestPattern", &state), CameraStatus::Ok);
    EXPECT_EQ(state.availableEntries, (std::vector<std::string>{"Off"}));

    ASSERT_EQ(WriteFeature(m_camera, "ExposureAuto", "Continuous"), CameraStatus::Ok);
    ASSERT_EQ(GetFeatureState(m_camera, "ExposureTime", &state), CameraStatus::Ok);
    EXPECT_TRUE(state.locked);
    EXPECT_EQ(state.lockedBy, "ExposureAuto");
    EXPECT_EQ(state.access, FeatureAccess::ReadOnly);
    // A feature the camera doesn't implement is a valid answer, not an error: the call returns Ok
    // and the state says so. Writing to the same feature gives NotSupported.
    ASSERT_EQ(GetFeatureState(m_camera, "ChunkModeActive", &state), CameraStatus::Ok);
    EXPECT_FALSE(state.implemented);
    EXPECT_EQ(state.access, FeatureAccess::None);
    ASSERT_EQ(GetFeatureState(m_camera, "ImageComment", &state), CameraStatus::Ok);
    EXPECT_EQ(state.maxLength, 32);
    ASSERT_EQ(GetFeatureState(m_camera, "WidthMax", &state), CameraStatus::Ok);
    // The maximum of Width moves with the offset: at offset 0 it was 2048, and with 48 it becomes
    // 2048 - 48 = 2000.
    ASSERT_EQ(WriteFeature(m_camera, "OffsetX", "48"), CameraStatus::Ok);
    ASSERT_EQ(GetFeatureState(m_camera, "Width", &state), CameraStatus::Ok);
    EXPECT_EQ(state.max, 2000.0) << "SensorWidth - OffsetX";
}

// --- values -------------------------------------------------------------------------------------

TEST_P(Features, ValuesReadAsArvToolReadsThemAndCostOneRequestPerRegister) {
    EXPECT_EQ(Read("Width"), Tool("Width"));
    EXPECT_EQ(Read("PixelFormat"), "Mono8");
    EXPECT_EQ(Read(Exposure()), Tool(Exposure()));
    EXPECT_EQ(Read(Ours() ? "DeviceSerialNumber" : "DeviceID"),
              "C2-FEAT");
    std::int64_t width = 0;
    ASSERT_EQ(ReadFeatureInteger(m_camera, "Width", &width), CameraStatus::Ok);
    // This and the exposure of 10000 are the fake camera's start values, so no write may come
    // before them in this test.
    EXPECT_EQ(width, 512);
    double exposure = 0;
    ASSERT_EQ(ReadFeatureFloat(m_camera, Exposure(), &exposure), CameraStatus::Ok);
    EXPECT_EQ(exposure, 10000.0);
    FeatureError error;
    // No conversion takes place: the exposure is a float feature and is refused as an integer even
    // though its value, 10000, is a whole number.
    EXPECT_EQ(ReadFeatureInteger(m_camera, Exposure(), &width, &error), CameraStatus::NotSupported);
    EXPECT_EQ(error.reason, "not an integer");
    std::string text;
    EXPECT_EQ(ReadFeature(m_camera, "AcquisitionStart", &text, &error), CameraStatus::NotSupported);
    EXPECT_EQ(error.feature, "AcquisitionStart");
    EXPECT_EQ(ReadFeature(m_camera, "NoSuchFeature", &text, &error), CameraStatus::NotSupported);
    EXPECT_EQ(error.reason, "no such feature");

    // One register, one round trip; a value over three features' registers, three.
    EXPECT_EQ(RoundTrips([&] { Read("Width"); }), 1);
    EXPECT_EQ(RoundTrips([&] { Read(Exposure()); }), 1);
    EXPECT_EQ(RoundTrips([&] { Read("PixelFormat"); }), 1);
    EXPECT_EQ(RoundTrips([&] { Read("PayloadSize"); }), 3);
    if (Ours()) {
        bool reverse = true;
        ASSERT_EQ(ReadFeatureBoolean(m_camera, "ReverseX", &reverse), CameraStatus::Ok);
        EXPECT_FALSE(reverse);
        // Register features are read as two hex digits per byte, so 32 zeros stand for 16 bytes.
        EXPECT_EQ(Read("LUTData"), std::string(32, '0'));
        // The text form follows the feature's HexNumber representation, whereas arv-tool prints
        // the same register in decimal.
        EXPECT_EQ(Read("DeviceScratch"), "0x0");
    }
}

// One attempted write and its expected outcome. The reason is compared as a prefix, so a range
// message can stop at the bracket and fit both files, whose bounds differ. An accepted value must
// be spelled as arv-tool prints it and contain no space, since the tool's output is cut at the
// first one.
struct WriteCase {
    const char* feature;
    const char* value;
    CameraStatus status;
    const char* reason; // empty: Ok
    bool ownXmlOnly;
};

TEST_P(Features, WritesReachTheDeviceAndRefusedValuesNeverDo) {
    const char* exposure = Exposure();
    // The cases run in order on one device, and accepted values stay set for the later ones. Of
    // the increment cases, 640 passes because 640 - 16 = 624 = 4 * 156, while 642 leaves a
    // remainder of 2.
    const std::vector<WriteCase> cases = {
        {"Width", "640", CameraStatus::Ok, "", false},
        {"Width", "0", CameraStatus::OutOfRange, "0 is out of range [", false},
        {"Width", "5000", CameraStatus::OutOfRange, "5000 is out of range [", false},
        {"Width", "wide", CameraStatus::OutOfRange, "'wide' is not an integer", false},
        {"PixelFormat", "Mono16", CameraStatus::Ok, "", false},
        {"PixelFormat", "Mono10", CameraStatus::OutOfRange, "no entry 'Mono10'", false},
        {exposure, "2500", CameraStatus::Ok, "", false},
        {exposure, "1e12", CameraStatus::OutOfRange, "1e12 is out of range [", false},
        {"DeviceVendorName", "Other", CameraStatus::NotSupported, "not writable: read-only", false},
        {"NoSuchFeature", "1", CameraStatus::NotSupported, "no such feature", false},
        {"AcquisitionStart", "1", CameraStatus::NotSupported, "a command takes no value: execute it", false},
        {"Width", "642", CameraStatus::OutOfRange, "642 is not 16 plus a multiple of the increment 4", true},
        {"PixelFormat", "Mono12", CameraStatus::OutOfRange, "entry 'Mono12' is not available now", true},
        {"ChunkModeActive", "true", CameraStatus::NotSupported, "not implemented by this camera", true},
        {"ReverseX", "true", CameraStatus::Ok, "", true},
        {"ReverseX", "maybe", CameraStatus::OutOfRange, "'maybe' is not true or false", true},
        {"ImageComment", "first-light", CameraStatus::Ok, "", true},
        {"ImageComment", "a comment far longer than the thirty-two bytes", CameraStatus::OutOfRange,
         "text of 46 bytes is longer than 32", true},
        {"Gain", "2.5", CameraStatus::OutOfRange, "2.5 is not 0 plus a multiple of the increment 1", true},
        {"DeviceScratch", "0xBEEF", CameraStatus::Ok, "", true},
    };
    for (const WriteCase& c : cases) {
        if (c.ownXmlOnly && !Ours())
            continue;
        SCOPED_TRACE(std::string(c.feature) + "=" + c.value);
        // Taken through arv-tool before each write, since earlier cases may have changed the
        // feature. Comparing with it afterwards shows that a refusal left the device alone.
        const std::string before = Tool(c.feature);
        FeatureError error;
        EXPECT_EQ(WriteFeature(m_camera, c.feature, c.value, &error), c.status);
        if (c.status == CameraStatus::Ok) {
            const std::string after = Tool(c.feature);
            // The hex text 0xBEEF comes back from the tool as the decimal number 48879, so this
            // feature can't be compared with its input text.
            if (std::string(c.feature) == "DeviceScratch")
                EXPECT_EQ(after, "48879");
            else
                EXPECT_EQ(after, c.value);
            continue;
        }
        EXPECT_EQ(error.status, c.status);
        EXPECT_EQ(error.feature, c.feature);
        // rfind with position 0 finds the text only at the very start, which makes this a "starts
        // with" check.
        EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << error.reason;
        EXPECT_EQ(Tool(c.feature), before) << "a refused value never reaches the device";
    }
    // The typed writers take numbers instead of text; the tool confirms that both values arrive.
    EXPECT_EQ(WriteFeatureFloat(m_camera, exposure, 3000.0), CameraStatus::Ok);
    EXPECT_EQ(Tool(exposure), "3000");
    EXPECT_EQ(WriteFeatureInteger(m_camera, "Height", 480), CameraStatus::Ok);
    EXPECT_EQ(Tool("Height"), "480");
}

TEST_P(Features, LockedFeatureNamesWhatLocksItAndKeepsItsValue) {
    if (!Ours())
        GTEST_SKIP() << "the stock file declares no lock";
    struct Lock {
        const char* locker;
        const char* on;
        const char* off;
        const char* feature;
        const char* value;
    };
    // Each row runs through lock, refused write, unlock and accepted write with the same value, so
    // only the lock can explain the refusal.
    for (const Lock& l : {Lock{"ExposureAuto", "Continuous", "Off", "ExposureTime", "500"},
                          Lock{"TriggerMode", "On", "Off", "AcquisitionFrameRate", "10"}}) {
        SCOPED_TRACE(l.feature);
        ASSERT_EQ(WriteFeature(m_camera, l.locker, l.on), CameraStatus::Ok);
        // Tool closes and reopens the camera between locking and writing. The lock holds
        // nevertheless, because it follows from the locker's value in the device.
        const std::string before = Tool(l.feature);
        FeatureError error;
        // Busy marks a refusal that can pass, unlike the NotSupported given for a feature that is
        // read-only by declaration.
        EXPECT_EQ(WriteFeature(m_camera, l.feature, l.value, &error), CameraStatus::Busy);
        EXPECT_EQ(error.reason, std::string("not writable now: locked by ") + l.locker);
        EXPECT_EQ(Tool(l.feature), before);
        ASSERT_EQ(WriteFeature(m_camera, l.locker, l.off), CameraStatus::Ok);
        EXPECT_EQ(WriteFeature(m_camera, l.feature, l.value), CameraStatus::Ok);
        EXPECT_EQ(Tool(l.feature), l.value);
    }
}

TEST_P(Features, CommandsExecuteAndEverythingAnswersNotOpenAfterClose) {
    FeatureError error;
    EXPECT_EQ(ExecuteFeature(m_camera, "TriggerSoftware", &error), CameraStatus::Ok) << error.reason;
    EXPECT_EQ(ExecuteFeature(m_camera, "Width", &error), CameraStatus::NotSupported);
    EXPECT_EQ(error.reason, "not a command");

    // The calls below must fail cleanly on a closed camera. TearDown then calls Close a second
    // time and ignores the result.
    ASSERT_EQ(m_camera->Close(), CameraStatus::Ok);
    std::string value;
    EXPECT_EQ(ReadFeature(m_camera, "Width", &value, &error), CameraStatus::NotOpen);
    EXPECT_EQ(error.reason, "the camera is not open");
    FeatureInfo info;
    EXPECT_EQ(GetFeatureInfo(m_camera, "Width", &info), CameraStatus::NotOpen);
    std::vector<std::string> names;
    EXPECT_EQ(FeatureNames(m_camera, &names), CameraStatus::NotOpen);
    EXPECT_EQ(WriteFeature(m_camera, "Width", "64", &error), CameraStatus::NotOpen);
    // A null camera is reported as NotSupported, which keeps it apart from a camera that exists
    // but is closed.
    EXPECT_EQ(WriteFeature(nullptr, "Width", "64", &error), CameraStatus::NotSupported);
}

// --- settings files and user sets ---------------------------------------------------------------

/// Name/value pairs of settings text, with the selector value each line was saved under.
std::vector<std::tuple<std::string, std::string, std::string>> Lines(const std::string& text) {
    // Each tuple holds name, value and selector. The lines "TriggerSelector, tab, FrameStart" and
    // "tab, TriggerMode, tab, On" give (TriggerSelector, FrameStart, "") and (TriggerMode, On,
    // "TriggerSelector=FrameStart").
    std::vector<std::tuple<std::string, std::string, std::string>> lines;
    std::istringstream in(text);
    std::string line, selector;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const bool inBlock = line[0] == '\t';
        // The leading tab only marks a block line. Left in place, it would be found as the
        // separator below and the name would come out empty.
        if (inBlock)
            line.erase(0, 1);
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string name = line.substr(0, tab), value = line.substr(tab + 1);
        // Every plain line is remembered as a possible selector, because only the indented lines
        // that may follow tell whether it is one.
        if (!inBlock)
            selector = name + "=" + value;
        lines.emplace_back(name, value, inBlock ? selector : std::string());
    }
    return lines;
}

TEST_P(Features, SettingsRoundTripRestoresEveryValueAsArvToolReadsIt) {
    // Values away from the camera's defaults.
    std::vector<std::pair<const char*, const char*>> changes = {
        {"Width", "640"}, {"Height", "480"}, {"PixelFormat", "Mono16"}, {Exposure(), "2500"},
        {"AcquisitionMode", "SingleFrame"}, {"TriggerSource", "Software"}};
    if (Ours()) {
        // The order matters: TriggerMode and TriggerActivation apply to the trigger selected just
        // before them, AcquisitionStart. FrameStart is selected after them, so the selector ends
        // on another value than the one they were written under.
        changes.insert(changes.end(), {{"OffsetX", "64"}, {"ReverseX", "true"}, {"ImageComment", "bench-7"},
                                       {"Gain", "3"}, {"LUTData", "00112233445566778899aabbccddeeff"},
                                       {"TriggerSelector", "AcquisitionStart"}, {"TriggerMode", "On"},
                                       {"TriggerActivation", "FallingEdge"}, {"TriggerSelector", "FrameStart"},
                                       {"DeviceUserID", "cam-left"}});
    } else {
        changes.push_back({"GainRaw", "4"});
    }
    for (const auto& [name, value] : changes) {
        FeatureError error;
        ASSERT_EQ(WriteFeature(m_camera, name, value, &error), CameraStatus::Ok) << name << ": " << error.reason;
    }
    std::string text;
    std::vector<FeatureError> failures;
    ASSERT_EQ(SaveSettings(m_camera, &text, &failures), CameraStatus::Ok);
    for (const FeatureError& f : failures)
        ADD_FAILURE() << "save: " << f.feature << ": " << f.reason;
    ASSERT_EQ(text.rfind("# Corvane2 camera settings, format 1\n", 0), 0u) << text;
    const auto lines = Lines(text);
    std::map<std::string, std::string> saved;
    // Keeps the plain lines only. A selector occurs once per block, and the last occurrence wins.
    for (const auto& [name, value, selector] : lines)
        if (selector.empty())
            saved[name] = value;
    for (const auto& [name, value] : changes) {
        // Features that depend on a selector are left out, since their values sit in blocks and
        // not among the plain lines. TriggerSource is left out for the project's file only; in the
        // stock file's settings it is expected as a plain line.
        if (std::string(name) != "TriggerSelector" && std::string(name) != "TriggerMode" &&
            std::string(name) != "TriggerActivation" && (!Ours() || std::string(name) != "TriggerSource")) {
            EXPECT_EQ(saved[name], value) << name;
        }
    }
    EXPECT_EQ(saved.count("DeviceVendorName"), 0u) << "read-only features are not saved";
    EXPECT_EQ(saved.count("AcquisitionStart"), 0u) << "commands are not saved";
    if (Ours()) {
        EXPECT_NE(text.find("TriggerSelector\tAcquisitionStart\n\tTriggerMode\tOn\n\tTriggerSource\t"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("\tTriggerActivation\tFallingEdge\nTriggerSelector\tFrameStart\n"), std::string::npos);
        // Saving has to step through the selector's values to read each block, so it must put the
        // original value back at the end.
        EXPECT_EQ(Read("TriggerSelector"), "FrameStart") << "saving leaves the selector as it was";
    }

    // Everything changed again, by another program.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"Width", "320"}, {"Height", "240"}, {"PixelFormat", "Mono8"}, {Exposure(), "7000"},
             {"AcquisitionMode", "Continuous"}})
        ASSERT_TRUE(ToolWrite(name, value)) << name;
    if (Ours()) {
        // Must come before TriggerMode, or the mode of a different trigger would be changed. It
        // also leaves the selector away from its saved value, FrameStart, which loading then has
        // to restore.
        ASSERT_TRUE(ToolWrite("TriggerSelector", "AcquisitionStart"));
        ASSERT_TRUE(ToolWrite("TriggerMode", "Off"));
        ASSERT_TRUE(ToolWrite("ImageComment", "other"));
    }

    EXPECT_EQ(LoadSettings(m_camera, text, &failures), CameraStatus::Ok);
    for (const FeatureError& f : failures)
        ADD_FAILURE() << "load: " << f.feature << ": " << f.reason;
    // Each saved value, read back by arv-tool under the selector value it was saved under.
    // Plain lines first (a selector's last line is its value), then each block's lines under
    // their selector value: arv-tool sets the selector for those.
    std::map<std::string, std::size_t> last;
    // Only the last plain line of a name can match the device: after blocks for AcquisitionStart
    // and FrameStart the selector holds the second, and comparing the first would fail.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::get<2>(lines[i]).empty())
            last[std::get<0>(lines[i])] = i;
    auto check = [&](const std::string& name, const std::string& value, const std::string& tool) {
        if (name == "LUTData" || name == "TestBoolean" || name.rfind("StructEntry", 0) == 0 || name == "TestStringReg")
            return; // arv-tool prints no register bytes; the stock file's test nodes overlap TestRegister
        char* endA = nullptr;
        char* endB = nullptr;
        // Values that are numbers on both sides are compared as numbers, because the notations
        // differ: strtod reads 0x0 and 0 as equal. The whole text must be consumed, and the check
        // against the start pointer rules out an empty string, which strtod also leaves at its
        // end.
        const double a = std::strtod(value.c_str(), &endA);
        const double b = std::strtod(tool.c_str(), &endB);
        if (*endA == '\0' && endA != value.c_str() && *endB == '\0' && endB != tool.c_str())
            EXPECT_EQ(a, b) << name;
        else
            EXPECT_EQ(tool, value) << name;
    };
    // This pass has to run before the one over the blocks, which moves selectors through arv-tool
    // and would spoil the check of their restored values.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [name, value, selector] = lines[i];
        if (selector.empty() && last[name] == i)
            check(name, value, Tool(name));
    }
    std::string current;
    for (const auto& [name, value, selector] : lines) {
        if (selector.empty())
            continue;
        // The selector is written only when a new block begins; the lines of one block share it.
        if (selector != current) {
            const std::size_t eq = selector.find('=');
            ASSERT_TRUE(ToolWrite(selector.substr(0, eq), selector.substr(eq + 1)));
            current = selector;
        }
        SCOPED_TRACE(name + " under " + selector);
        check(name, value, Tool(name));
    }
    if (Ours()) {
        // Read through the library, as the comparison with arv-tool above leaves this register
        // out.
        EXPECT_EQ(Read("LUTData"), "00112233445566778899aabbccddeeff");
    }
}

TEST_P(Features, LoadingReportsEachFailedLineAndGoesOnWithTheRest) {
    // Three good lines, Width, PixelFormat and the exposure appended below, are mixed with four
    // bad ones. Two of the good ones come after failures, so they arrive only if loading carries
    // on.
    std::string text = "# a settings file\n"
                       "Width\t800\n"
                       "NoSuchFeature\t1\n"
                       "Height\t-5\n"
                       "DeviceVendorName\tOther\n"
                       "PixelFormat\tMono16\n"
                       "Height\n";
    text += std::string(Exposure()) + "\t4000\n";
    std::vector<FeatureError> failures;
    EXPECT_EQ(LoadSettings(m_camera, text, &failures), CameraStatus::NotSupported);
    // Fatal because the entries are indexed next. They are expected in the order of the lines in
    // the text.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_EQ(failures[0].feature, "NoSuchFeature");
    EXPECT_EQ(failures[0].reason, "no such feature");
    EXPECT_EQ(failures[1].feature, "Height");
    EXPECT_EQ(failures[1].status, CameraStatus::OutOfRange);
    EXPECT_EQ(failures[2].feature, "DeviceVendorName");
    EXPECT_EQ(failures[2].reason, "not writable: read-only");
    EXPECT_EQ(failures[3].feature, "Height");
    EXPECT_EQ(failures[3].reason, "no value on the line");
    EXPECT_EQ(Tool("Width"), "800");
    EXPECT_EQ(Tool("PixelFormat"), "Mono16");
    EXPECT_EQ(Tool(Exposure()), "4000");

    // A value that a later line unlocks is applied once the rest is.
    if (Ours()) {
        ASSERT_EQ(WriteFeature(m_camera, "ExposureAuto", "Continuous"), CameraStatus::Ok);
        // The exposure line comes first and meets the lock, then ExposureAuto is switched off, and
        // 1500 still has to arrive. The list held four failures before this call, so finding it
        // empty also shows that loading clears it.
        EXPECT_EQ(LoadSettings(m_camera, "ExposureTime\t1500\nExposureAuto\tOff\n", &failures), CameraStatus::Ok);
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(Tool("ExposureTime"), "1500");
    }

    // Files: written whole, read back; a missing file is one failure with the system's reason.
    const std::string path = ::testing::TempDir() + "/corvane2-features-" + std::to_string(::getpid()) + ".txt";
    // The file holds the state the camera is in now, so loading it back must succeed without a
    // single failure.
    EXPECT_EQ(SaveSettingsFile(m_camera, path.c_str(), &failures), CameraStatus::Ok);
    EXPECT_EQ(LoadSettingsFile(m_camera, path.c_str(), &failures), CameraStatus::Ok);
    for (const FeatureError& f : failures)
        ADD_FAILURE() << f.feature << ": " << f.reason;
    std::remove(path.c_str());
    EXPECT_EQ(LoadSettingsFile(m_camera, path.c_str(), &failures), CameraStatus::NotSupported);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].reason.find("No such file"), std::string::npos) << failures[0].reason;
    EXPECT_EQ(SaveSettingsFile(m_camera, "/nonexistent-folder/settings.txt", &failures), CameraStatus::NotSupported);
}

TEST_P(Features, UserSetsWhereTheCameraHasThem) {
    std::vector<std::string> sets;
    FeatureError error;
    if (!Ours()) {
        // Without user set features in the GenICam file the calls report NotSupported, and the
        // reason is that of any unknown feature name.
        EXPECT_EQ(UserSets(m_camera, &sets), CameraStatus::NotSupported);
        EXPECT_EQ(LoadUserSet(m_camera, "UserSet1", &error), CameraStatus::NotSupported);
        EXPECT_EQ(error.reason, "no such feature");
        return;
    }
    ASSERT_EQ(UserSets(m_camera, &sets), CameraStatus::Ok);
    EXPECT_EQ(sets, (std::vector<std::string>{"Default", "UserSet1", "UserSet2"}));
    EXPECT_EQ(SaveUserSet(m_camera, "UserSet2", &error), CameraStatus::Ok) << error.reason;
    // Saving first selects the set and then runs the command, so the selector stays on UserSet2
    // afterwards.
    EXPECT_EQ(Tool("UserSetSelector"), "UserSet2");
    // R[address] makes arv-tool read a raw register. The 1 found there shows that the save command
    // was written to the device; the load command is checked the same way below.
    EXPECT_EQ(Tool("R[0x00004018]"), "0x00000001");
    EXPECT_EQ(LoadUserSet(m_camera, "UserSet1", &error), CameraStatus::Ok);
    EXPECT_EQ(Tool("R[0x00004014]"), "0x00000001");
    // The selector exists but has no such entry, hence OutOfRange and not NotSupported, just as
    // for an unknown pixel format.
    EXPECT_EQ(LoadUserSet(m_camera, "UserSet9", &error), CameraStatus::OutOfRange);
    EXPECT_EQ(SetDefaultUserSet(m_camera, "UserSet1", &error), CameraStatus::Ok);
    std::string set;
    EXPECT_EQ(GetDefaultUserSet(m_camera, &set), CameraStatus::Ok);
    EXPECT_EQ(set, "UserSet1");
    EXPECT_EQ(Tool("UserSetDefault"), "UserSet1");
}

} // namespace
