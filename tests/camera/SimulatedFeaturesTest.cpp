// The simulated cameras' feature model: the same Features.h calls as on a GenICam camera, over
// the camera's own settings.
#include <Corvane2Camera/Features.h>
#include <Corvane2Camera/SimulatedCameras.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using namespace Corvane2Camera;

class SimulatedFeatures : public ::testing::Test {
protected:
    // Features of a closed camera cannot be read, so every test needs it open; if this assertion
    // fails, GoogleTest skips the test body. The pointer belongs to the library's list and is
    // never deleted here.
    void SetUp() override {
        m_camera = SimulatedCamera(2); // C2-U3-0300M: 640 x 480
        ASSERT_EQ(m_camera->Open(), CameraStatus::Ok);
    }
    // Reset works only on an open camera, so it comes before Close, and a test that closes the
    // camera has to open it again.
    void TearDown() override {
        m_camera->Reset(); // back to the defaults for the other cases
        m_camera->Close();
    }
    CameraBase* m_camera = nullptr;
};

TEST_F(SimulatedFeatures, TreeFromTheRootWithMetadata) {
    std::vector<std::string> names;
    ASSERT_EQ(FeatureNames(m_camera, &names), CameraStatus::Ok);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), FeatureRootName());
    std::map<std::string, FeatureInfo> infos;
    for (const std::string& name : names)
        ASSERT_EQ(GetFeatureInfo(m_camera, name.c_str(), &infos[name]), CameraStatus::Ok);
    // Walks the tree depth first and counts each visit. A root with two categories of three
    // features each gives 1 + 2 + 6 = 9, which must equal the number of listed names: a feature
    // without a parent makes the count too small, one with two parents too large. The walk ends
    // only because the tree has no cycle.
    std::size_t reached = 0;
    std::vector<std::string> stack{FeatureRootName()};
    while (!stack.empty()) {
        const std::string name = stack.back();
        stack.pop_back();
        // Has to come before the lookup of the children, because operator[] would silently insert
        // an empty entry for a name that was not listed.
        ASSERT_EQ(infos.count(name), 1u) << name;
        ++reached;
        for (const std::string& child : infos[name].children)
            stack.push_back(child);
    }
    EXPECT_EQ(reached, names.size()) << "every feature hangs under the root";
    EXPECT_EQ(infos["ExposureTime"].unit, "us");
    EXPECT_EQ(infos["Gain"].unit, "dB");
    EXPECT_EQ(infos["DeviceTemperature"].pollingTimeMs, 1000);
    EXPECT_EQ(infos["DeviceTemperature"].declaredAccess, FeatureAccess::ReadOnly);
    EXPECT_EQ(infos["TriggerSoftware"].type, FeatureType::Command);
    // Automatic exposure locks ExposureTime, so a state of it read before the change no longer
    // holds.
    EXPECT_EQ(infos["ExposureAuto"].invalidates, (std::vector<std::string>{"ExposureTime"}));
    FeatureState state;
    ASSERT_EQ(GetFeatureState(m_camera, "Width", &state), CameraStatus::Ok);
    EXPECT_EQ(state.max, 640.0);
    EXPECT_EQ(state.increment, 4.0);
    ASSERT_EQ(GetFeatureState(m_camera, "PixelFormat", &state), CameraStatus::Ok);
    // Only what this camera can take is listed, which is why writing RGB8 is refused in the next
    // test.
    EXPECT_EQ(state.availableEntries, (std::vector<std::string>{"Mono8", "Mono16"}));
}

TEST_F(SimulatedFeatures, WritesReachTheSettingsAndRefusedValuesNever) {
    struct Case {
        const char* feature;
        const char* value;
        CameraStatus status;
        const char* reason;
    };
    // The cases run in order on one camera and accepted values stay, so the refused widths must
    // leave 320 in place. Steps count from the minimum: 322 - 16 = 306 is 76 * 4 + 2, hence the
    // refusal.
    for (const Case& c : {Case{"Width", "320", CameraStatus::Ok, ""},
                          Case{"Width", "322", CameraStatus::OutOfRange, "322 is not 16 plus a multiple of the increment 4"},
                          Case{"Width", "2000", CameraStatus::OutOfRange, "2000 is out of range [16, 640]"},
                          Case{"PixelFormat", "RGB8", CameraStatus::OutOfRange, "entry 'RGB8' is not available now"},
                          Case{"ExposureTime", "2500", CameraStatus::Ok, ""},
                          Case{"DeviceModelName", "x", CameraStatus::NotSupported, "not writable: read-only"},
                          Case{"DeviceUserID", "bench", CameraStatus::Ok, ""},
                          Case{"Nothing", "1", CameraStatus::NotSupported, "no such feature"}}) {
        SCOPED_TRACE(std::string(c.feature) + "=" + c.value);
        std::string before;
        // The status is not checked, because the last case names a feature that does not exist.
        // Both reads of it must merely leave the same text.
        ReadFeature(m_camera, c.feature, &before);
        FeatureError error;
        EXPECT_EQ(WriteFeature(m_camera, c.feature, c.value, &error), c.status);
        std::string after;
        ReadFeature(m_camera, c.feature, &after);
        if (c.status == CameraStatus::Ok) {
            // The text read back must match the text written, so 2500 may not return as 2500.0.
            EXPECT_EQ(after, c.value);
        } else {
            EXPECT_EQ(error.reason, c.reason);
            EXPECT_EQ(after, before);
        }
    }
    // The camera's own getters must show the accepted writes, so the feature calls and the C++
    // interface work on the same settings.
    EXPECT_EQ(m_camera->GetWidth(), 320u);
    EXPECT_EQ(m_camera->GetExposureTime(), 2500.0);
    EXPECT_STREQ(m_camera->GetUserDefinedName(), "bench");

    ASSERT_EQ(WriteFeature(m_camera, "ExposureAuto", "Continuous"), CameraStatus::Ok);
    FeatureError error;
    // Busy marks a lock that another feature can release, unlike the NotSupported of a read-only
    // feature. The reason names the feature that holds the lock.
    EXPECT_EQ(WriteFeature(m_camera, "ExposureTime", "100", &error), CameraStatus::Busy);
    EXPECT_EQ(error.reason, "not writable now: locked by ExposureAuto");
    // The command acts on the same state as StartAcquisition, so IsAcquiring turns true and the
    // image size is locked.
    EXPECT_EQ(ExecuteFeature(m_camera, "AcquisitionStart"), CameraStatus::Ok);
    EXPECT_TRUE(m_camera->IsAcquiring());
    EXPECT_EQ(WriteFeature(m_camera, "Height", "240", &error), CameraStatus::Busy);
    EXPECT_EQ(error.reason, "not writable now: locked by AcquisitionStart");
    EXPECT_EQ(ExecuteFeature(m_camera, "AcquisitionStop"), CameraStatus::Ok);
    std::vector<std::string> sets;
    EXPECT_EQ(UserSets(m_camera, &sets), CameraStatus::NotSupported);
}

TEST_F(SimulatedFeatures, SettingsRoundTripAndNotOpenWhenClosed) {
    ASSERT_EQ(WriteFeature(m_camera, "Width", "256"), CameraStatus::Ok);
    // Possible only after the width was reduced: 64 + 256 = 320 fits the 640 columns, while 64 +
    // 640 = 704 would not.
    ASSERT_EQ(WriteFeature(m_camera, "OffsetX", "64"), CameraStatus::Ok);
    ASSERT_EQ(WriteFeature(m_camera, "Gain", "6.5"), CameraStatus::Ok);
    ASSERT_EQ(WriteFeature(m_camera, "TriggerSource", "Line1"), CameraStatus::Ok);
    std::string text;
    std::vector<FeatureError> failures;
    ASSERT_EQ(SaveSettings(m_camera, &text, &failures), CameraStatus::Ok);
    EXPECT_TRUE(failures.empty());
    // A setting is saved as name, tab and value on its own line. The leading newline keeps a
    // longer name that ends in Width from matching.
    EXPECT_NE(text.find("\nWidth\t256\n"), std::string::npos) << text;
    ASSERT_EQ(m_camera->Reset(), CameraStatus::Ok);
    // At full width no offset fits, so the load succeeds only if it tries OffsetX again after
    // Width has been applied.
    ASSERT_EQ(m_camera->SetWidth(640), CameraStatus::Ok);
    EXPECT_EQ(LoadSettings(m_camera, text, &failures), CameraStatus::Ok);
    for (const FeatureError& f : failures)
        ADD_FAILURE() << f.feature << ": " << f.reason;
    EXPECT_EQ(m_camera->GetWidth(), 256u) << "OffsetX first refused, then applied once Width was";
    EXPECT_EQ(m_camera->GetOffsetX(), 64u);
    // 6.5 has an exact binary form, so an exact comparison after the trip through text is sound.
    EXPECT_EQ(m_camera->GetGain(), 6.5);
    EXPECT_EQ(m_camera->GetTriggerSource(), Corvane2::TriggerSource::Line1);

    // A camera's own settings load back onto it, a feature locked by another one included: the
    // locked ExposureTime keeps the value the file holds, so nothing failed.
    ASSERT_EQ(WriteFeature(m_camera, "ExposureAuto", "Continuous"), CameraStatus::Ok);
    ASSERT_EQ(SaveSettings(m_camera, &text, &failures), CameraStatus::Ok);
    EXPECT_EQ(LoadSettings(m_camera, text, &failures), CameraStatus::Ok);
    for (const FeatureError& f : failures)
        ADD_FAILURE() << "loading the camera's own settings: " << f.feature << ": " << f.reason;
    ASSERT_EQ(WriteFeature(m_camera, "ExposureAuto", "Off"), CameraStatus::Ok);

    ASSERT_EQ(m_camera->Close(), CameraStatus::Ok);
    FeatureError error;
    std::string value;
    EXPECT_EQ(ReadFeature(m_camera, "Width", &value, &error), CameraStatus::NotOpen);
    EXPECT_EQ(error.reason, "the camera is not open");
    // Opened again for TearDown, whose Reset needs an open camera.
    ASSERT_EQ(m_camera->Open(), CameraStatus::Ok);
}

} // namespace
