// The C entry points that managed code calls: they reach the same objects as the C++ interface,
// for both camera kinds, through handles, and refuse a null handle (and give none for a null view
// or an unknown kind).
#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;

// Success as the plain number a C caller sees.
constexpr std::int32_t kOk = 0;
// What the entry points with a status result return for a null view or an unknown kind, and what
// GrabFrame returns for a frame that is not Mono8.
constexpr std::int32_t kFailed = static_cast<std::int32_t>(CameraStatus::NotSupported);

// The entry points return plain 32-bit integers, so an expected CameraStatus has to be converted
// before the comparison.
std::int32_t Code(CameraStatus status) { return static_cast<std::int32_t>(status); }

// The simulated cameras are shared by all tests and outlive each of them, so whatever a test
// changes would carry over. Restoring both before and after makes the tests independent of their
// order and of a test that stopped half-way.
class CEntryPoints : public ::testing::Test {
protected:
    static void Restore() {
        for (std::size_t i = 0; i < Corvane2Camera::SimulatedCameraCount(); ++i) {
            CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
            // Reset is called while the camera is open, and Close comes last because tests rely on
            // starting with closed cameras.
            camera->Open();
            camera->Reset();
            camera->Close();
        }
    }
    void SetUp() override {
        Corvane2Camera_ListSimulated();  // the list holds simulated cameras on request only
        Restore();
    }
    void TearDown() override { Restore(); }
};

using TextEntry = std::int32_t (*)(Corvane2Camera_Handle, char*, std::int32_t, std::int32_t*);

std::string TextOf(TextEntry entry, Corvane2Camera_Handle camera) {
    char buffer[128];
    std::memset(buffer, 'x', sizeof buffer);
    std::int32_t length = -1;
    EXPECT_EQ(entry(camera, buffer, sizeof buffer, &length), kOk);
    EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(buffer)));
    return buffer;
}

// The value a getter entry point writes, after checking its status.
template <class T>
T ValueOf(std::int32_t (*entry)(Corvane2Camera_Handle, T*), Corvane2Camera_Handle camera) {
    T value{};
    EXPECT_EQ(entry(camera, &value), kOk);
    return value;
}

Corvane2Camera_Handle HandleAt(std::uint32_t index) {
    Corvane2Camera_Handle handle = nullptr;
    EXPECT_EQ(Corvane2Camera_At(index, &handle), kOk);
    return handle;
}

TEST_F(CEntryPoints, AgreeWithTheCppObjectsForBothKinds) {
    ASSERT_EQ(Corvane2Camera_Count(), Corvane2Camera::SimulatedCameraCount());
    Corvane2Camera_ListSimulated();
    EXPECT_EQ(Corvane2Camera_Count(), Corvane2Camera::SimulatedCameraCount()) << "listed once";
    int kindsSeen[2] = {0, 0};
    for (std::uint32_t i = 0; i < Corvane2Camera_Count(); ++i) {
        CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
        SCOPED_TRACE(camera->GetModelName());
        const Corvane2Camera_Handle handle = HandleAt(i);
        ASSERT_NE(handle, nullptr);
        std::int32_t kind = -1;
        void* view = nullptr;
        ASSERT_EQ(Corvane2Camera_GetView(handle, &kind, &view), kOk);

        // The view is the camera's view of the reported kind, as the GUI library would pass it,
        // and it gives the same handle back.
        if (auto* gige = dynamic_cast<Corvane2::GigECamera*>(camera)) {
            EXPECT_EQ(kind, 1);
            EXPECT_EQ(view, static_cast<void*>(gige));
        } else {
            EXPECT_EQ(kind, 0);
            EXPECT_EQ(view, static_cast<void*>(dynamic_cast<Corvane2::Camera*>(camera)));
        }
        ASSERT_TRUE(kind == 0 || kind == 1);
        ++kindsSeen[kind];
        EXPECT_EQ(Corvane2Camera_HandleOf(kind, view), handle);

        EXPECT_EQ(TextOf(Corvane2Camera_GetModelName, handle), camera->GetModelName());
        EXPECT_EQ(TextOf(Corvane2Camera_GetSerialNumber, handle), camera->GetSerialNumber());
        EXPECT_EQ(TextOf(Corvane2Camera_GetVendorName, handle), camera->GetVendorName());
        EXPECT_EQ(TextOf(Corvane2Camera_GetFirmwareVersion, handle), camera->GetFirmwareVersion());
        EXPECT_EQ(TextOf(Corvane2Camera_GetProtocol, handle), "Simulated");
        EXPECT_EQ(TextOf(Corvane2Camera_GetAddress, handle), "");
        EXPECT_EQ(TextOf(Corvane2Camera_GetGainUnit, handle), "dB");
        Corvane2Camera_Guid words = {};
        ASSERT_EQ(Corvane2Camera_GetGuid(handle, &words), kOk);
        const Corvane2::ZVTGuid guid = camera->GetGuid();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(words.words[k], guid.value[k]) << "word " << k;

        // State changed on one side is seen on the other.
        ASSERT_EQ(Corvane2Camera_Open(handle), kOk);
        EXPECT_TRUE(camera->IsOpen());
        EXPECT_EQ(ValueOf(Corvane2Camera_IsOpen, handle), 1);

        EXPECT_EQ(ValueOf(Corvane2Camera_GetExposureTimeMin, handle), camera->GetExposureTimeMin());
        EXPECT_EQ(ValueOf(Corvane2Camera_GetExposureTimeMax, handle), camera->GetExposureTimeMax());
        EXPECT_EQ(Corvane2Camera_SetExposureTime(handle, 2500.0), kOk);
        EXPECT_EQ(camera->GetExposureTime(), 2500.0);
        ASSERT_EQ(camera->SetExposureTime(7500.0), CameraStatus::Ok);
        EXPECT_EQ(ValueOf(Corvane2Camera_GetExposureTime, handle), 7500.0);
        EXPECT_EQ(Corvane2Camera_SetExposureTime(handle, camera->GetExposureTimeMax() * 2),
                  Code(CameraStatus::OutOfRange));
        EXPECT_EQ(camera->GetExposureTime(), 7500.0);

        EXPECT_EQ(ValueOf(Corvane2Camera_GetGainMin, handle), camera->GetGainMin());
        EXPECT_EQ(ValueOf(Corvane2Camera_GetGainMax, handle), camera->GetGainMax());
        EXPECT_EQ(Corvane2Camera_SetGain(handle, 3.5), kOk);
        EXPECT_EQ(camera->GetGain(), 3.5);
        EXPECT_EQ(Corvane2Camera_SetGain(handle, -1.0), Code(CameraStatus::OutOfRange));
        EXPECT_EQ(ValueOf(Corvane2Camera_GetGain, handle), 3.5);

        // The operations managed code could not reach before the handles.
        EXPECT_EQ(ValueOf(Corvane2Camera_GetSensorWidth, handle), camera->GetSensorWidth());
        EXPECT_EQ(ValueOf(Corvane2Camera_GetSensorHeight, handle), camera->GetSensorHeight());
        EXPECT_EQ(Corvane2Camera_SetWidth(handle, 160), kOk);
        EXPECT_EQ(camera->GetWidth(), 160u);
        EXPECT_EQ(Corvane2Camera_SetHeight(handle, 120), kOk);
        EXPECT_EQ(Corvane2Camera_SetOffsetX(handle, 8), kOk);
        EXPECT_EQ(ValueOf(Corvane2Camera_GetOffsetX, handle), 8u);
        EXPECT_EQ(Corvane2Camera_SetOffsetY(handle, 4), kOk);
        EXPECT_EQ(camera->GetOffsetY(), 4u);
        EXPECT_EQ(Corvane2Camera_SetUserDefinedName(handle, "left"), kOk);
        EXPECT_STREQ(camera->GetUserDefinedName(), "left");
        EXPECT_EQ(TextOf(Corvane2Camera_GetUserDefinedName, handle), "left");
        EXPECT_EQ(Corvane2Camera_SetTriggerSource(handle, 2), kOk);
        EXPECT_EQ(camera->GetTriggerSource(), Corvane2::TriggerSource::Line1);
        EXPECT_EQ(ValueOf(Corvane2Camera_GetTriggerSource, handle), 2);
        EXPECT_EQ(Corvane2Camera_SetTriggerSource(handle, 7), Code(CameraStatus::OutOfRange));
        EXPECT_EQ(ValueOf(Corvane2Camera_GetLineCount, handle), camera->GetLineCount());
        EXPECT_EQ(Corvane2Camera_SetOutputLine(handle, 2, 1), kOk);
        std::int32_t line0 = 0;
        EXPECT_EQ(Corvane2Camera_GetLineState(handle, 0, &line0), kOk);
        EXPECT_EQ(line0, 1) << "output 2 is looped back to input 0";
        std::int32_t high = 7;
        EXPECT_EQ(Corvane2Camera_GetLineState(handle, 99, &high), Code(CameraStatus::OutOfRange));
        EXPECT_EQ(high, 0);
        EXPECT_EQ(ValueOf(Corvane2Camera_GetTemperature, handle), camera->GetTemperature());
        std::int32_t autoGain = 7;
        EXPECT_EQ(Corvane2Camera_GetAutoGain(handle, &autoGain), Code(CameraStatus::NotSupported));
        EXPECT_EQ(autoGain, 0);
        EXPECT_EQ(ValueOf(Corvane2Camera_IsControlLost, handle), 0);
        EXPECT_EQ(Corvane2Camera_SetWidth(handle, 320), kOk);
        EXPECT_EQ(Corvane2Camera_SetHeight(handle, 240), kOk);

        EXPECT_EQ(ValueOf(Corvane2Camera_GetWidth, handle), camera->GetWidth());
        EXPECT_EQ(ValueOf(Corvane2Camera_GetHeight, handle), camera->GetHeight());
        EXPECT_EQ(ValueOf(Corvane2Camera_GetPayloadSize, handle), camera->GetPayloadSize());
        const auto size = static_cast<std::int32_t>(ValueOf(Corvane2Camera_GetWidth, handle) *
                                                    ValueOf(Corvane2Camera_GetHeight, handle));
        std::vector<unsigned char> frame(static_cast<std::size_t>(size));
        ASSERT_EQ(Corvane2Camera_StartAcquisition(handle), kOk);
        EXPECT_TRUE(camera->IsAcquiring());
        EXPECT_EQ(ValueOf(Corvane2Camera_IsAcquiring, handle), 1);
        EXPECT_EQ(Corvane2Camera_GrabFrame(handle, frame.data(), size, 1000), kOk);
        EXPECT_EQ(Corvane2Camera_GrabFrame(handle, frame.data(), size - 1, 1000),
                  Code(CameraStatus::BufferTooSmall));
        EXPECT_EQ(Corvane2Camera_GrabFrame(handle, frame.data(), -1, 1000),
                  Code(CameraStatus::BufferTooSmall));
        EXPECT_EQ(Corvane2Camera_GrabRawFrame(handle, frame.data(), size, 1000), kOk);
        EXPECT_EQ(Corvane2Camera_GrabRawFrame(handle, frame.data(), -1, 1000),
                  Code(CameraStatus::BufferTooSmall));
        const std::uint64_t viaC = ValueOf(Corvane2Camera_GetFrameCount, handle);
        EXPECT_GE(viaC, 1u);
        EXPECT_LE(viaC, camera->GetFrameCount());
        Corvane2Camera_FrameStatistics statistics = {};
        ASSERT_EQ(Corvane2Camera_GetFrameStatistics(handle, &statistics), kOk);
        EXPECT_GE(statistics.completed, viaC);
        EXPECT_EQ(statistics.incomplete + statistics.lost, 0u);
        ASSERT_EQ(Corvane2Camera_StopAcquisition(handle), kOk);
        EXPECT_FALSE(camera->IsAcquiring());

        EXPECT_EQ(Corvane2Camera_Reset(handle), kOk);
        EXPECT_EQ(camera->GetOffsetX(), 0u) << "Reset restores the defaults";
        ASSERT_EQ(Corvane2Camera_Close(handle), kOk);
        EXPECT_FALSE(camera->IsOpen());
        EXPECT_EQ(Corvane2Camera_Reset(handle), Code(CameraStatus::NotOpen));
    }
    EXPECT_GT(kindsSeen[0], 0);
    EXPECT_GT(kindsSeen[1], 0);
}

TEST_F(CEntryPoints, TextIsTruncatedWithATerminatorAndReportsItsFullLength) {
    const Corvane2Camera_Handle handle = HandleAt(0);
    const std::string model = Corvane2Camera::SimulatedCamera(0)->GetModelName();
    const auto length = static_cast<std::int32_t>(model.size());
    ASSERT_GT(length, 4);

    std::int32_t full = -1;
    EXPECT_EQ(Corvane2Camera_GetModelName(handle, nullptr, 0, &full), Code(CameraStatus::BufferTooSmall));
    EXPECT_EQ(full, length);
    const struct {
        std::int32_t capacity;
        std::string expected;
        CameraStatus status;
    } cases[] = {{1, "", CameraStatus::BufferTooSmall},
                 {4, model.substr(0, 3), CameraStatus::BufferTooSmall},
                 {length, model.substr(0, model.size() - 1), CameraStatus::BufferTooSmall},
                 {length + 1, model, CameraStatus::Ok}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        std::vector<char> buffer(static_cast<std::size_t>(c.capacity) + 8, 'x');
        full = -1;
        EXPECT_EQ(Corvane2Camera_GetModelName(handle, buffer.data(), c.capacity, &full), Code(c.status));
        EXPECT_EQ(full, length);
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.capacity)], 'x') << "nothing past capacity";
    }
    char text[32] = "untouched";
    EXPECT_EQ(Corvane2Camera_GetModelName(handle, text, -3, nullptr), Code(CameraStatus::BufferTooSmall));
    EXPECT_STREQ(text, "untouched") << "no capacity, nothing written";
    EXPECT_EQ(Corvane2Camera_GetModelName(handle, text, sizeof text, nullptr), kOk) << "the length is optional";
    EXPECT_EQ(text, model);
}

TEST_F(CEntryPoints, RefuseANullHandleAndViewsOfNoKnownKind) {
    Corvane2Camera_Handle handle = HandleAt(1);
    std::int32_t kind = -1;
    void* view = nullptr;
    ASSERT_EQ(Corvane2Camera_GetView(handle, &kind, &view), kOk);
    CameraBase* camera = Corvane2Camera::SimulatedCamera(1);

    // No handle for a null view or an unknown kind.
    EXPECT_EQ(Corvane2Camera_HandleOf(0, nullptr), nullptr);
    EXPECT_EQ(Corvane2Camera_HandleOf(1, nullptr), nullptr);
    EXPECT_EQ(Corvane2Camera_HandleOf(2, view), nullptr);
    EXPECT_EQ(Corvane2Camera_HandleOf(-1, view), nullptr);

    // Every entry point refuses the null handle and writes zeros and empty texts.
    char text[16] = "untouched";
    std::int32_t length = -1;
    EXPECT_EQ(Corvane2Camera_GetModelName(nullptr, text, sizeof text, &length), kFailed);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(length, 0);
    std::strcpy(text, "untouched");
    EXPECT_EQ(Corvane2Camera_GetProtocol(nullptr, text, sizeof text, &length), kFailed);
    EXPECT_STREQ(text, "");
    Corvane2Camera_Guid words = {{1, 2, 3, 4}};
    EXPECT_EQ(Corvane2Camera_GetGuid(nullptr, &words), kFailed);
    for (std::uint32_t w : words.words)
        EXPECT_EQ(w, 0u);
    double number = 1.0;
    EXPECT_EQ(Corvane2Camera_GetExposureTime(nullptr, &number), kFailed);
    EXPECT_EQ(number, 0.0);
    std::uint32_t count = 1;
    EXPECT_EQ(Corvane2Camera_GetWidth(nullptr, &count), kFailed);
    EXPECT_EQ(count, 0u);
    std::int32_t truth = 1;
    EXPECT_EQ(Corvane2Camera_IsOpen(nullptr, &truth), kFailed);
    EXPECT_EQ(truth, 0);
    EXPECT_EQ(Corvane2Camera_GetLineState(nullptr, 0, &truth), kFailed);
    std::uint64_t frames = 1;
    EXPECT_EQ(Corvane2Camera_GetFrameCount(nullptr, &frames), kFailed);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(Corvane2Camera_Open(nullptr), kFailed);
    EXPECT_EQ(Corvane2Camera_Close(nullptr), kFailed);
    EXPECT_EQ(Corvane2Camera_SetExposureTime(nullptr, 1000.0), kFailed);
    EXPECT_EQ(Corvane2Camera_SetAutoGain(nullptr, 1), kFailed);
    EXPECT_EQ(Corvane2Camera_SetOutputLine(nullptr, 2, 1), kFailed);
    EXPECT_EQ(Corvane2Camera_StartAcquisition(nullptr), kFailed);
    unsigned char frame[16];
    EXPECT_EQ(Corvane2Camera_GrabFrame(nullptr, frame, sizeof frame, 0), kFailed);
    EXPECT_EQ(Corvane2Camera_GrabRawFrame(nullptr, frame, -1, 0), kFailed);
    EXPECT_EQ(Corvane2Camera_GetView(nullptr, &kind, &view), kFailed);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(view, nullptr);
    EXPECT_FALSE(camera->IsOpen()) << "no refused call reached the camera";
    EXPECT_EQ(camera->GetExposureTime(), 10000.0);

    // A getter without somewhere to write refuses; so does At past the end.
    EXPECT_EQ(Corvane2Camera_GetExposureTime(handle, nullptr), Code(CameraStatus::BufferTooSmall));
    handle = reinterpret_cast<Corvane2Camera_Handle>(&words);
    EXPECT_EQ(Corvane2Camera_At(Corvane2Camera_Count(), &handle), Code(CameraStatus::OutOfRange));
    EXPECT_EQ(handle, nullptr);
}

TEST_F(CEntryPoints, CamerasOfNeitherKindHaveAHandleButNoView) {
    CameraBase* other = Corvane2Camera::CreateOtherKindCamera();
    const Corvane2Camera_Handle handle = reinterpret_cast<Corvane2Camera_Handle>(other);
    std::int32_t kind = 5;
    void* view = other;
    EXPECT_EQ(Corvane2Camera_GetView(handle, &kind, &view), kFailed);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(TextOf(Corvane2Camera_GetModelName, handle), other->GetModelName());
    Corvane2Camera::DestroyOtherKindCamera(other);
}

TEST_F(CEntryPoints, GrabRefusesFramesThatAreNotMono8) {
    const Corvane2Camera_Handle handle = HandleAt(0);
    CameraBase* camera = Corvane2Camera::SimulatedCamera(0);
    ASSERT_EQ(Corvane2Camera_SetPixelFormat(handle, 1), kOk);
    EXPECT_EQ(camera->GetPixelFormat(), Corvane2::PixelFormat::Mono16);
    EXPECT_EQ(Corvane2Camera_SetPixelFormat(handle, -1), Code(CameraStatus::OutOfRange));
    ASSERT_EQ(Corvane2Camera_Open(handle), kOk);
    ASSERT_EQ(Corvane2Camera_StartAcquisition(handle), kOk);
    // Even a buffer large enough for the 16-bit frame: the entry point promises 8-bit pixels.
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    EXPECT_EQ(Corvane2Camera_GrabFrame(handle, frame.data(), static_cast<std::int32_t>(frame.size()), 0),
              Code(CameraStatus::NotSupported));
    EXPECT_EQ(Corvane2Camera_GrabRawFrame(handle, frame.data(), static_cast<std::int32_t>(frame.size()), 1000), kOk);
}

} // namespace
