// The simulated cameras through their C++ interface: the list, setting ranges, the state rules,
// free-running and triggered acquisition, and concurrent use.
#include <Corvane2Camera/SimulatedCameras.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using namespace std::chrono_literals;

// Walks the list again on every call and returns the library's own pointers. The list keeps
// ownership, so a caller must not delete them.
std::vector<CameraBase*> AllCameras() {
    std::vector<CameraBase*> cameras;
    for (std::size_t i = 0; i < Corvane2Camera::SimulatedCameraCount(); ++i)
        cameras.push_back(Corvane2Camera::SimulatedCamera(i));
    return cameras;
}

// The cameras live for the whole process: every test starts from and leaves them closed with
// their default settings.
class SimulatedCameras : public ::testing::Test {
protected:
    // Opens first, because Reset on a closed camera is refused with NotOpen, and closes last so
    // that the camera is left closed with its defaults. The returned statuses are dropped, since a
    // camera may arrive here in whatever state a test left it.
    static void Restore() {
        for (CameraBase* camera : AllCameras()) {
            camera->Open();
            camera->Reset();
            camera->Close();
        }
    }
    // Restoring on both sides covers two cases: SetUp clears what another suite in the same
    // process left behind, and TearDown still runs when a fatal assertion has ended the test body
    // early.
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }
};

// The start value 0.0 makes accumulate add up in double. Bytes 10, 20 and 60 give 90 / 3 = 30. The
// frame must not be empty, and the mean stands for brightness only while one byte is one pixel.
double MeanOf(const std::vector<unsigned char>& frame) {
    return std::accumulate(frame.begin(), frame.end(), 0.0) / static_cast<double>(frame.size());
}

// Needs a camera that is acquiring, and sizes the buffer from the payload size at the time of the
// call. It uses EXPECT because ASSERT returns without a value and cannot stand in a function that
// returns one, so after a failed grab the caller still gets a buffer of full size.
std::vector<unsigned char> Grab(CameraBase& camera) {
    std::vector<unsigned char> frame(camera.GetPayloadSize());
    EXPECT_EQ(camera.GrabFrame(frame.data(), frame.size(), 1000), CameraStatus::Ok);
    return frame;
}

TEST_F(SimulatedCameras, ListIsStableWithBothKindsAndDistinctIdentities) {
    const std::size_t count = Corvane2Camera::SimulatedCameraCount();
    // One camera of each kind is the least that the two counts at the end of this test can pass
    // with.
    ASSERT_GE(count, 2u);
    EXPECT_EQ(Corvane2Camera::SimulatedCamera(count), nullptr);

    std::size_t cameras = 0, gigeCameras = 0;
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> guids;
    std::set<std::string> models, serials;
    for (std::size_t i = 0; i < count; ++i) {
        CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(Corvane2Camera::SimulatedCamera(i), camera) << "the same object every time";

        // The objects were made in the camera library; these casts run in this program.
        const bool isCamera = dynamic_cast<Corvane2::Camera*>(camera) != nullptr;
        const bool isGigE = dynamic_cast<Corvane2::GigECamera*>(camera) != nullptr;
        // For two bools, unequal means that exactly one is true, so this fails for a camera of
        // neither kind as well as for one that is both.
        EXPECT_NE(isCamera, isGigE) << "camera " << i << " is exactly one kind";
        cameras += isCamera;
        gigeCameras += isGigE;

        const Corvane2::ZVTGuid guid = camera->GetGuid();
        // A set drops duplicates, so its size is 4 only when all four words differ. The swap
        // further down relies on this: exchanging two equal words would give the same guid again.
        const std::set<std::uint32_t> words(std::begin(guid.value), std::end(guid.value));
        EXPECT_EQ(words.size(), 4u) << "the four words of camera " << i << " differ";
        guids.emplace(guid.value[0], guid.value[1], guid.value[2], guid.value[3]);
        models.insert(camera->GetModelName());
        serials.insert(camera->GetSerialNumber());
        EXPECT_STRNE(camera->GetVendorName(), "");

        EXPECT_EQ(Corvane2Camera::FindSimulatedCamera(guid), camera);
        Corvane2::ZVTGuid swapped = guid;
        // Keeps the same four values in another order, for example 1 2 3 4 becomes 4 2 3 1. A
        // lookup that ignored the order of the words would still find the camera.
        std::swap(swapped.value[0], swapped.value[3]);
        EXPECT_EQ(Corvane2Camera::FindSimulatedCamera(swapped), nullptr);
    }
    EXPECT_GT(cameras, 0u);
    EXPECT_GT(gigeCameras, 0u);
    // The sets hold one entry per distinct value, so a size equal to the camera count means that
    // no two cameras share a guid, a model name or a serial number.
    EXPECT_EQ(guids.size(), count);
    EXPECT_EQ(models.size(), count);
    EXPECT_EQ(serials.size(), count);
}

// Hands the destroy function the three kinds of pointer it can meet: the camera made here, one
// that belongs to the list, and null. The first must not be used after its destruction.
TEST_F(SimulatedCameras, OtherKindCameraIsNeitherKindAndOnlyItIsDestroyed) {
    CameraBase* other = Corvane2Camera::CreateOtherKindCamera();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<Corvane2::Camera*>(other), nullptr);
    EXPECT_EQ(dynamic_cast<Corvane2::GigECamera*>(other), nullptr);
    EXPECT_EQ(other->Open(), CameraStatus::Ok);  // a working camera otherwise
    EXPECT_EQ(Corvane2Camera::FindSimulatedCamera(other->GetGuid()), nullptr) << "not listed";
    Corvane2Camera::DestroyOtherKindCamera(other);

    CameraBase* listed = Corvane2Camera::SimulatedCamera(0);
    Corvane2Camera::DestroyOtherKindCamera(listed);  // refused: the list owns its cameras
    Corvane2Camera::DestroyOtherKindCamera(nullptr);
    // Using the listed camera again after the refused call shows that it is still alive. TearDown
    // closes it.
    EXPECT_EQ(listed->Open(), CameraStatus::Ok);
    EXPECT_TRUE(listed->IsOpen());
}

// --- ranges -----------------------------------------------------------------------------------

struct Setting {
    const char* name;
    double (CameraBase::*get)() const;
    CameraStatus (CameraBase::*set)(double);
    // The limits are plain functions taking the camera rather than member pointers, so a setting
    // without range queries can supply constants. They are asked per camera, because limits may
    // differ from one camera to the next.
    double (*min)(const CameraBase&);
    double (*max)(const CameraBase&);
};

const Setting kExposure{"Exposure", &CameraBase::GetExposureTime, &CameraBase::SetExposureTime,
                        [](const CameraBase& c) { return c.GetExposureTimeMin(); },
                        [](const CameraBase& c) { return c.GetExposureTimeMax(); }};
const Setting kGain{"Gain", &CameraBase::GetGain, &CameraBase::SetGain,
                    [](const CameraBase& c) { return c.GetGainMin(); },
                    [](const CameraBase& c) { return c.GetGainMax(); }};
// The frame rate has no range queries; 1 fps is the documented minimum and a camera takes at
// least 10 fps.
const Setting kFrameRate{"FrameRate", &CameraBase::GetFrameRate, &CameraBase::SetFrameRate,
                         [](const CameraBase&) { return 1.0; },
                         [](const CameraBase&) { return 10.0; }};

// The parameters are built before a test touches a camera, so a case holds a function that works
// out the value from the limits it is given later.
struct RangeCase {
    const char* name;
    const Setting* setting;
    double (*value)(double min, double max);
    // Selects two expectations: the status of the call, and whether the new value or the earlier
    // one is read back afterwards.
    bool accepted;
};

// GoogleTest prints a failing parameter through this operator, which it finds only in the
// namespace of RangeCase; without it the output would be the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RangeCase& c) {
    return os << c.setting->name << "_" << c.name;
}

// Serves both as a refused value and as the direction in which nextafter steps.
constexpr double kInf = std::numeric_limits<double>::infinity();

// For the exposure, nextafter gives the neighbouring double, so the limits are checked without any
// tolerance; the gain steps 0.001 outside instead. NaN has its own cases because every ordered
// comparison with it is false, so a check of the form value < min or value > max would let it
// through. The frame rate's 10 is only a value that every camera accepts, not its limit, so its
// refused cases use fixed numbers.
const RangeCase kRangeCases[] = {
    {"AtMin", &kExposure, [](double lo, double) { return lo; }, true},
    {"AtMax", &kExposure, [](double, double hi) { return hi; }, true},
    {"Inside", &kExposure, [](double lo, double hi) { return lo + (hi - lo) / 3; }, true},
    {"BelowMin", &kExposure, [](double lo, double) { return std::nextafter(lo, -kInf); }, false},
    {"AboveMax", &kExposure, [](double, double hi) { return std::nextafter(hi, kInf); }, false},
    {"Zero", &kExposure, [](double, double) { return 0.0; }, false},
    {"Negative", &kExposure, [](double, double) { return -100.0; }, false},
    {"NaN", &kExposure, [](double, double) { return std::nan(""); }, false},
    {"Infinity", &kExposure, [](double, double) { return kInf; }, false},
    {"AtMin", &kGain, [](double lo, double) { return lo; }, true},
    {"AtMax", &kGain, [](double, double hi) { return hi; }, true},
    {"Inside", &kGain, [](double lo, double hi) { return lo + (hi - lo) / 3; }, true},
    {"BelowMin", &kGain, [](double lo, double) { return lo - 0.001; }, false},
    {"AboveMax", &kGain, [](double, double hi) { return hi + 0.001; }, false},
    {"NaN", &kGain, [](double, double) { return std::nan(""); }, false},
    {"MinusInfinity", &kGain, [](double, double) { return -kInf; }, false},
    {"AtMin", &kFrameRate, [](double lo, double) { return lo; }, true},
    {"Ten", &kFrameRate, [](double, double hi) { return hi; }, true},
    {"Zero", &kFrameRate, [](double, double) { return 0.0; }, false},
    {"Huge", &kFrameRate, [](double, double) { return 1e6; }, false},
    {"NaN", &kFrameRate, [](double, double) { return std::nan(""); }, false},
};

// The first base brings the restoring SetUp and TearDown, the second brings GetParam.
class SettingRange : public SimulatedCameras, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SettingRange, InRangeIsTakenOutOfRangeIsRefusedAndKeepsTheValue) {
    const RangeCase& c = GetParam();
    const Setting& s = *c.setting;
    for (CameraBase* camera : AllCameras()) {
        SCOPED_TRACE(camera->GetModelName());
        const double lo = s.min(*camera), hi = s.max(*camera);
        ASSERT_LT(lo, hi);
        // Sets a known value first, so that a refused call can be seen to leave it alone. With the
        // frame rate's 1 and 10 this is 5.5: the Ten case must then read back 10, and the Zero
        // case still 5.5. The accepted cases use a limit or the one-third point, so none of them
        // equals the midpoint.
        const double before = lo + (hi - lo) / 2;
        ASSERT_EQ((camera->*s.set)(before), CameraStatus::Ok);

        const double value = c.value(lo, hi);
        const CameraStatus expected = c.accepted ? CameraStatus::Ok : CameraStatus::OutOfRange;
        EXPECT_EQ((camera->*s.set)(value), expected);
        EXPECT_EQ(camera->GetLastStatus(), expected);
        // Compares exactly on purpose: an accepted value must come back neither rounded nor
        // clamped.
        EXPECT_EQ((camera->*s.get)(), c.accepted ? value : before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingRange, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) {
                             // The setting's name has to be part of the test name, because case
                             // names such as AtMin occur once per setting and GoogleTest requires
                             // unique names: Exposure_AtMin, Gain_AtMin.
                             return std::string(info.param.setting->name) + "_" + info.param.name;
                         });

// --- state rules ------------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    // Brings a closed camera with default settings into the state that the rule is about; the
    // operation then runs once, and its status is the one compared.
    std::function<void(CameraBase&)> prepare;
    std::function<CameraStatus(CameraBase&)> operation;
    CameraStatus expected;
};

std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

void OpenOnly(CameraBase& c) { ASSERT_EQ(c.Open(), CameraStatus::Ok); }
// Opening has to come first, since StartAcquisition on a closed camera is refused. A failed ASSERT
// leaves only this helper, not the test that called it, so the test goes on to its own checks.
void Acquiring(CameraBase& c) {
    ASSERT_EQ(c.Open(), CameraStatus::Ok);
    ASSERT_EQ(c.StartAcquisition(), CameraStatus::Ok);
}
// Nothing to do: the fixture has already left every camera closed.
void Closed(CameraBase&) {}

// Allocates one byte more than it reports. That keeps the pointer non-null for a size of 0, and in
// the small-buffer case, where the size is the payload minus 1, the memory still holds a whole
// frame. The timeout of 0 keeps the call from waiting.
CameraStatus GrabInto(CameraBase& c, std::size_t size) {
    std::vector<unsigned char> buffer(size + 1);
    return c.GrabFrame(buffer.data(), size, 0);
}

// Each row breaks one rule, or shows what is allowed, from a fresh camera. 322 is 80 * 4 + 2 and
// so misses the step of four. The offset case asks for two rows more than the sensor has left
// below the image. GetLineCount is one past the last line index. Grabbing on an open camera
// without acquisition is not refused but times out, while on a closed one it is NotOpen.
const RuleCase kRuleCases[] = {
    {"StartWhenClosed", Closed, [](CameraBase& c) { return c.StartAcquisition(); },
     CameraStatus::NotOpen},
    {"GrabWhenClosed", Closed, [](CameraBase& c) { return GrabInto(c, c.GetPayloadSize()); },
     CameraStatus::NotOpen},
    {"ResetWhenClosed", Closed, [](CameraBase& c) { return c.Reset(); }, CameraStatus::NotOpen},
    {"OutputWhenClosed", Closed, [](CameraBase& c) { return c.SetOutputLine(2, true); },
     CameraStatus::NotOpen},
    {"SettingsWhenClosed", Closed, [](CameraBase& c) { return c.SetWidth(640); },
     CameraStatus::Ok},
    {"GrabWithoutAcquisitionTimesOut", OpenOnly,
     [](CameraBase& c) { return GrabInto(c, c.GetPayloadSize()); }, CameraStatus::Timeout},
    {"GrabIntoSmallBuffer", Acquiring,
     [](CameraBase& c) { return GrabInto(c, c.GetPayloadSize() - 1); },
     CameraStatus::BufferTooSmall},
    {"GrabIntoNull", Acquiring, [](CameraBase& c) { return c.GrabFrame(nullptr, 1 << 20, 0); },
     CameraStatus::BufferTooSmall},
    {"WidthWhileAcquiring", Acquiring, [](CameraBase& c) { return c.SetWidth(640); },
     CameraStatus::Busy},
    {"PixelFormatWhileAcquiring", Acquiring,
     [](CameraBase& c) { return c.SetPixelFormat(Corvane2::PixelFormat::Mono16); },
     CameraStatus::Busy},
    {"TriggerModeWhileAcquiring", Acquiring, [](CameraBase& c) { return c.SetTriggerMode(true); },
     CameraStatus::Busy},
    {"WidthNotMultipleOfFour", OpenOnly, [](CameraBase& c) { return c.SetWidth(322); },
     CameraStatus::OutOfRange},
    {"WidthBeyondSensor", OpenOnly,
     [](CameraBase& c) { return c.SetWidth(c.GetSensorWidth() + 4); }, CameraStatus::OutOfRange},
    {"OffsetPushesImageOffSensor", OpenOnly,
     [](CameraBase& c) { return c.SetOffsetY(c.GetSensorHeight() - c.GetHeight() + 2); },
     CameraStatus::OutOfRange},
    {"HugeWidthDoesNotWrap", OpenOnly,
     [](CameraBase& c) {
         // The offset makes the sum wrap: 4 + 0xFFFFFFFC is 2^32, which is 0 in 32 bits and would
         // pass a check of offset plus width against the sensor. The width is itself a multiple of
         // four, so the step rule does not catch it either.
         std::ignore = c.SetOffsetX(4);
         return c.SetWidth(0xFFFFFFFCu);
     },
     CameraStatus::OutOfRange},
    {"ColourFormat", OpenOnly,
     [](CameraBase& c) { return c.SetPixelFormat(Corvane2::PixelFormat::Rgb8); },
     CameraStatus::NotSupported},
    {"UnknownPixelFormat", OpenOnly,
     [](CameraBase& c) { return c.SetPixelFormat(static_cast<Corvane2::PixelFormat>(77)); },
     CameraStatus::OutOfRange},
    {"UnknownTriggerSource", OpenOnly,
     [](CameraBase& c) { return c.SetTriggerSource(static_cast<Corvane2::TriggerSource>(9)); },
     CameraStatus::OutOfRange},
    {"SoftwareTriggerWhenFreeRunning", Acquiring,
     [](CameraBase& c) { return c.ExecuteSoftwareTrigger(); }, CameraStatus::NotSupported},
    {"DriveInputLine", OpenOnly, [](CameraBase& c) { return c.SetOutputLine(0, true); },
     CameraStatus::NotSupported},
    {"DriveMissingLine", OpenOnly,
     [](CameraBase& c) { return c.SetOutputLine(c.GetLineCount(), true); },
     CameraStatus::OutOfRange},
    {"ExposureUnderAutoExposure", OpenOnly,
     [](CameraBase& c) {
         // The value requested next is the minimum, which is in range, so Busy can come only from
         // the automatic exposure being on.
         std::ignore = c.SetAutoExposure(true);
         return c.SetExposureTime(c.GetExposureTimeMin());
     },
     CameraStatus::Busy},
    {"NullUserName", Closed, [](CameraBase& c) { return c.SetUserDefinedName(nullptr); },
     CameraStatus::OutOfRange},
    {"OverlongUserName", Closed,
     [](CameraBase& c) { return c.SetUserDefinedName(std::string(65, 'n').c_str()); },
     CameraStatus::OutOfRange},
};

class StateRule : public SimulatedCameras, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(StateRule, GivesTheDocumentedStatus) {
    const RuleCase& c = GetParam();
    for (CameraBase* camera : AllCameras()) {
        SCOPED_TRACE(camera->GetModelName());
        c.prepare(*camera);
        // Read after the preparation and before the operation. No refused case changes the width
        // along the way; the huge-width case moves only OffsetX first, so the comparison below
        // holds for it too.
        const std::uint32_t width = camera->GetWidth();
        EXPECT_EQ(c.operation(*camera), c.expected);
        EXPECT_EQ(camera->GetLastStatus(), c.expected);
        if (c.expected != CameraStatus::Ok) {
            EXPECT_EQ(camera->GetWidth(), width) << "a refused call changes nothing";
        }
        // Closes the camera just tested before the next one is prepared, so no two cameras are
        // acquiring at the same time.
        Restore();
    }
}

// The case name alone becomes the test name here, so each name in the table must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, StateRule, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- acquisition ------------------------------------------------------------------------------

TEST_F(SimulatedCameras, FreeRunningFramesCountWithTimeAndMove) {
    CameraBase& camera = *Corvane2Camera::SimulatedCamera(1);
    constexpr double kRate = 10.0;
    // Set while the camera is still closed, which is allowed for settings. 10 fps makes the period
    // 100 ms, on which the sleeps and bounds below are built.
    ASSERT_EQ(camera.SetFrameRate(kRate), CameraStatus::Ok);
    ASSERT_EQ(camera.Open(), CameraStatus::Ok);
    EXPECT_EQ(camera.GetFrameCount(), 0u);
    EXPECT_EQ(camera.GetPayloadSize(), std::size_t{camera.GetWidth()} * camera.GetHeight());

    // Taken before acquisition starts, and the end time is read after the frame count, so the
    // measured span is never shorter than the time in which frames were made. The upper bound
    // needs that.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(camera.StartAcquisition(), CameraStatus::Ok);
    EXPECT_TRUE(camera.IsAcquiring());
    const std::vector<unsigned char> first = Grab(camera);  // the first frame comes at once
    std::this_thread::sleep_for(350ms);
    const std::vector<unsigned char> later = Grab(camera);
    const std::uint64_t count = camera.GetFrameCount();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // One frame at the start, then one per period: at least 1 + 3 after 350 ms.
    EXPECT_GE(count, 4u);
    // The cast drops the fraction, as a period that has not ended gives no frame: 0.42 s allows 1
    // + 4 = 5 frames.
    EXPECT_LE(count, 1 + static_cast<std::uint64_t>(elapsed * kRate));
    EXPECT_NE(first, later) << "the pattern moves from frame to frame";

    ASSERT_EQ(camera.StopAcquisition(), CameraStatus::Ok);
    const std::uint64_t stopped = camera.GetFrameCount();
    // Longer than one 100 ms period, so a camera that was still running would add a frame.
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(camera.GetFrameCount(), stopped) << "no frames without acquisition";
    ASSERT_EQ(camera.StartAcquisition(), CameraStatus::Ok);
    // Needs no sleep, because the first frame of an acquisition comes at once.
    EXPECT_GT(camera.GetFrameCount(), stopped) << "the count goes on across acquisitions";
    EXPECT_EQ(camera.Close(), CameraStatus::Ok);
    EXPECT_FALSE(camera.IsAcquiring()) << "closing stops acquisition";
}

TEST_F(SimulatedCameras, BrightnessRisesWithExposureAndGain) {
    for (CameraBase* camera : AllCameras()) {
        SCOPED_TRACE(camera->GetModelName());
        ASSERT_EQ(camera->Open(), CameraStatus::Ok);
        ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
        // Lies below any mean of unsigned bytes, so the first frame always passes and only sets
        // the level for the next.
        double previous = -1;
        for (double exposure : {camera->GetExposureTimeMin(), 1000.0, 4000.0, 10000.0, 20000.0}) {
            // Exposure and gain may change during acquisition, unlike the width or the pixel
            // format. The frame grabbed directly afterwards must already show the new value.
            ASSERT_EQ(camera->SetExposureTime(exposure), CameraStatus::Ok);
            const double mean = MeanOf(Grab(*camera));
            EXPECT_GT(mean, previous) << "exposure " << exposure;
            previous = mean;
        }
        // The means must rise strictly, which saturated frames could not do. 12 dB is about four
        // times the amplitude, so 4000 us at the highest gain compares to about 16000 us, less
        // than the 20000 us measured above.
        ASSERT_EQ(camera->SetExposureTime(4000.0), CameraStatus::Ok);
        // Starts over, since the last mean belongs to the longest exposure and would be too high a
        // level for the first gain.
        previous = -1;
        for (double gain : {0.0, 6.0, 12.0}) {
            ASSERT_EQ(camera->SetGain(gain), CameraStatus::Ok);
            const double mean = MeanOf(Grab(*camera));
            EXPECT_GT(mean, previous) << "gain " << gain;
            previous = mean;
        }
        camera->Close();
    }
}

TEST_F(SimulatedCameras, Mono16FramesFillTwiceThePayloadWithTheSamePattern) {
    CameraBase& camera = *Corvane2Camera::SimulatedCamera(0);
    ASSERT_EQ(camera.Open(), CameraStatus::Ok);
    ASSERT_EQ(camera.SetTriggerMode(true), CameraStatus::Ok);  // frame numbers under control
    const std::size_t pixels = std::size_t{camera.GetWidth()} * camera.GetHeight();

    // Makes exactly one frame per call, so two calls in a row are one pattern step apart. A
    // timeout of 0 is enough because the frame exists once the trigger call returns. Stopping at
    // the end matters: the pixel format cannot be changed while acquiring. The buffer is sized on
    // each call and so follows the format.
    auto grabOneTriggered = [&] {
        std::vector<unsigned char> frame(camera.GetPayloadSize());
        EXPECT_EQ(camera.StartAcquisition(), CameraStatus::Ok);
        EXPECT_EQ(camera.ExecuteSoftwareTrigger(), CameraStatus::Ok);
        EXPECT_EQ(camera.GrabFrame(frame.data(), frame.size(), 0), CameraStatus::Ok);
        EXPECT_EQ(camera.StopAcquisition(), CameraStatus::Ok);
        return frame;
    };
    const std::vector<unsigned char> mono8 = grabOneTriggered();
    ASSERT_EQ(camera.SetPixelFormat(Corvane2::PixelFormat::Mono16), CameraStatus::Ok);
    ASSERT_EQ(camera.GetPayloadSize(), 2 * pixels);
    // The next frame is one step further: compare with the 8-bit frame shifted back one step,
    // i.e. pixel i of the new frame against the 8-bit pixel three columns to its right.
    const std::vector<unsigned char> mono16 = grabOneTriggered();
    ASSERT_EQ(mono16.size(), 2 * pixels);
    const std::uint32_t width = camera.GetWidth();
    // Checks a sample of the pixels. With a width of 640, for example, the first row is tested at
    // columns 0, 97 up to 582 and the next one from column 39, so the samples move across the
    // columns.
    for (std::size_t i = 0; i < pixels; i += 97) {
        // The last three columns have no partner in their own row. With a width of 640, column 636
        // is compared with 639, while 637 would already reach into the next row, or past the end
        // of the buffer in the last one.
        if (i % width + 3 >= width)
            continue;
        // The low byte comes first in the frame: 0x34 followed by 0x12 is 0x1234.
        const unsigned v16 = mono16[2 * i] | (unsigned{mono16[2 * i + 1]} << 8);
        // 65535 / 255 is 257, so the division brings 16-bit full scale onto 8-bit full scale.
        // Rounding to 8 bits moves a value by 0.5 at most: 25800 / 257 is about 100.39 and matches
        // 100. The 1e-9 allows for floating-point error.
        EXPECT_NEAR(v16 / 257.0, mono8[i + 3], 0.5 + 1e-9) << "pixel " << i;  // 8 vs 16 bits
    }
}

TEST_F(SimulatedCameras, TriggeredAcquisitionDeliversOneFramePerTrigger) {
    CameraBase& camera = *Corvane2Camera::SimulatedCamera(2);
    ASSERT_EQ(camera.Open(), CameraStatus::Ok);
    ASSERT_EQ(camera.SetTriggerMode(true), CameraStatus::Ok);
    ASSERT_EQ(camera.StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera.GetPayloadSize());

    EXPECT_EQ(camera.GrabFrame(frame.data(), frame.size(), 20), CameraStatus::Timeout);
    EXPECT_EQ(camera.GetFrameCount(), 0u);
    EXPECT_EQ(camera.ExecuteSoftwareTrigger(), CameraStatus::Ok);
    // Two triggers without a grab in between count as two frames but leave only one to fetch: the
    // first grab below succeeds and the second times out, so frames are not queued.
    EXPECT_EQ(camera.ExecuteSoftwareTrigger(), CameraStatus::Ok);
    EXPECT_EQ(camera.GetFrameCount(), 2u);
    EXPECT_EQ(camera.GrabFrame(frame.data(), frame.size(), 0), CameraStatus::Ok);
    EXPECT_EQ(camera.GrabFrame(frame.data(), frame.size(), 20), CameraStatus::Timeout)
        << "each frame is handed out once";

    // Input line 0 is looped back from output line 2: each rising edge is one trigger.
    ASSERT_EQ(camera.SetTriggerSource(Corvane2::TriggerSource::Line0), CameraStatus::Ok);
    // The source may be changed during acquisition, but a software trigger is then refused and
    // adds no frame, so the count is still 2 when the line test begins.
    EXPECT_EQ(camera.ExecuteSoftwareTrigger(), CameraStatus::NotSupported);
    EXPECT_EQ(camera.SetOutputLine(2, true), CameraStatus::Ok);
    EXPECT_TRUE(camera.GetLineState(0));
    EXPECT_EQ(camera.SetOutputLine(2, true), CameraStatus::Ok);  // still high: no edge
    EXPECT_EQ(camera.SetOutputLine(3, true), CameraStatus::Ok);  // the other line
    EXPECT_EQ(camera.GetFrameCount(), 3u);
    EXPECT_EQ(camera.SetOutputLine(2, false), CameraStatus::Ok);
    // The falling edge before this call only rearms the input; this second rising edge makes the
    // fourth frame.
    EXPECT_EQ(camera.SetOutputLine(2, true), CameraStatus::Ok);
    EXPECT_EQ(camera.GetFrameCount(), 4u);
}

// A free-running camera hands out each frame once: a grab waits for the next frame.
TEST_F(SimulatedCameras, GrabFrameHandsOutEachFrameOnceAndWaitsForTheNext) {
    CameraBase& camera = *Corvane2Camera::SimulatedCamera(1);
    ASSERT_EQ(camera.Open(), CameraStatus::Ok);
    ASSERT_EQ(camera.StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera.GetPayloadSize());
    // Read after the start, so the first frame may already be counted here without having been
    // grabbed.
    const std::uint64_t before = camera.GetFrameCount();
    int grabbed = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end)
        if (camera.GrabFrame(frame.data(), frame.size(), 1000) == CameraStatus::Ok)
            ++grabbed;
    const std::uint64_t delivered = camera.GetFrameCount() - before;
    // Had a grab slept until its 1000 ms timeout, the 500 ms loop would have ended with a single
    // frame.
    EXPECT_GT(grabbed, 1) << "a grab waits for the next frame instead of its timeout";
    // The extra 1 is the frame that was counted before the loop but fetched inside it. With 1
    // frame before and 16 after, 15 were delivered and up to 16 grabs may succeed.
    EXPECT_LE(static_cast<std::uint64_t>(grabbed), delivered + 1) << "a frame was handed out twice";
    EXPECT_EQ(camera.StopAcquisition(), CameraStatus::Ok);
}

TEST_F(SimulatedCameras, WaitingGrabIsWokenByATriggerOrAClose) {
    CameraBase& camera = *Corvane2Camera::SimulatedCamera(3);
    ASSERT_EQ(camera.Open(), CameraStatus::Ok);
    ASSERT_EQ(camera.SetTriggerMode(true), CameraStatus::Ok);
    ASSERT_EQ(camera.StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera.GetPayloadSize());

    // The grab waits far longer than the wake-up takes; had it slept through to its timeout it
    // would come back only after half of it had passed (a wake-up bound, not a speed check).
    constexpr std::uint32_t kTimeoutMs = 20000;
    struct Outcome {
        // Starts as a status that neither check below expects, so an outcome the thread never
        // wrote cannot pass.
        CameraStatus status = CameraStatus::Busy;
        std::chrono::steady_clock::duration waited{};
    };
    // The thread writes through the reference, so the outcome must live until the join and be read
    // only after it. Both threads use the same frame buffer, which works because the first is
    // joined before the second starts.
    auto grabInThread = [&](Outcome& outcome) {
        return std::thread([&] {
            const auto start = std::chrono::steady_clock::now();
            outcome.status = camera.GrabFrame(frame.data(), frame.size(), kTimeoutMs);
            outcome.waited = std::chrono::steady_clock::now() - start;
        });
    };

    Outcome triggered;
    std::thread grabber = grabInThread(triggered);
    // Gives the thread time to enter its wait. The result does not hang on it: a frame triggered
    // too early is kept for the grab, which then returns Ok at once.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(camera.ExecuteSoftwareTrigger(), CameraStatus::Ok);
    grabber.join();
    EXPECT_EQ(triggered.status, CameraStatus::Ok);
    EXPECT_LT(triggered.waited, std::chrono::milliseconds(kTimeoutMs / 2));

    // With acquisition stopped no frame can arrive, so only the close can end the next grab before
    // its timeout. NotOpen then tells the close apart from a Timeout.
    ASSERT_EQ(camera.StopAcquisition(), CameraStatus::Ok);
    Outcome closed;
    std::thread closedWhileWaiting = grabInThread(closed);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(camera.Close(), CameraStatus::Ok);
    closedWhileWaiting.join();
    EXPECT_EQ(closed.status, CameraStatus::NotOpen);
    EXPECT_LT(closed.waited, std::chrono::milliseconds(kTimeoutMs / 2));
}

TEST_F(SimulatedCameras, UserDefinedNameTextOutlivesRenaming) {
    CameraBase& camera = *Corvane2Camera::SimulatedCamera(4);
    EXPECT_STREQ(camera.GetUserDefinedName(), "");
    ASSERT_EQ(camera.SetUserDefinedName("left bay"), CameraStatus::Ok);
    const char* held = camera.GetUserDefinedName();
    // 64 characters are the longest name accepted; 65 are refused in the rule table. The temporary
    // string is gone after this statement, so the check of the new name below also shows that the
    // camera kept a copy.
    ASSERT_EQ(camera.SetUserDefinedName(std::string(64, 'r').c_str()), CameraStatus::Ok);
    EXPECT_STREQ(held, "left bay") << "a text handed out earlier stays valid";
    EXPECT_EQ(camera.GetUserDefinedName(), std::string(64, 'r'));
    // Puts the empty name back, which this test expects at its start.
    ASSERT_EQ(camera.SetUserDefinedName(""), CameraStatus::Ok);
}

// Threads of a UI and of the application drive one camera at once; every call keeps to the
// rules and the camera ends consistent.
TEST_F(SimulatedCameras, ConcurrentCallersSeeConsistentState) {
    CameraBase& camera = *Corvane2Camera::SimulatedCamera(5);
    ASSERT_EQ(camera.Open(), CameraStatus::Ok);
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    // The threads only add up mismatches in an atomic counter; a single check after the joins
    // reports them.
    auto expect = [&](bool ok) { unexpected += ok ? 0 : 1; };

    std::thread settings([&] {
        for (int i = 0; !stop; ++i) {
            // This thread alone writes the exposure, so the value read back can be only one of
            // these two. Anything else would be a torn or foreign value.
            expect(camera.SetExposureTime(i % 2 ? 1000.0 : 30000.0) == CameraStatus::Ok);
            expect(camera.SetGain(i % 3) == CameraStatus::Ok);
            const double exposure = camera.GetExposureTime();
            expect(exposure == 1000.0 || exposure == 30000.0);
        }
    });
    std::thread acquisition([&] {
        // Even rounds start and odd rounds stop, beginning with a start. No other thread does
        // either, so each call must succeed.
        for (int i = 0; !stop; ++i)
            expect((i % 2 ? camera.StopAcquisition() : camera.StartAcquisition()) ==
                   CameraStatus::Ok);
    });
    std::thread grabber([&] {
        // Can be sized once, because no thread here changes the image size or the pixel format.
        std::vector<unsigned char> frame(camera.GetPayloadSize());
        while (!stop) {
            // The short timeout lets the loop notice the stop flag soon. Timeout is a valid
            // answer, as the other thread may have stopped acquisition just then.
            const CameraStatus s = camera.GrabFrame(frame.data(), frame.size(), 5);
            expect(s == CameraStatus::Ok || s == CameraStatus::Timeout);
        }
    });
    std::uint64_t last = 0;
    // This loop also sets how long the test runs. The count must never fall, even across the many
    // restarts, because it goes on from one acquisition to the next.
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t count = camera.GetFrameCount();
        expect(count >= last);  // never goes back
        last = count;
    }
    // Must come before the joins, since the three threads loop until they see it.
    stop = true;
    settings.join();
    acquisition.join();
    grabber.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_TRUE(camera.IsOpen());
}

} // namespace
