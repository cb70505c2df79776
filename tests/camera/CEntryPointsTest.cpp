// The C entry points that managed code calls: they reach the same objects as the C++ interface,
// for both camera kinds, and refuse a null view or an unknown kind.
#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFailed = static_cast<std::int32_t>(CameraStatus::NotSupported);

std::int32_t Code(CameraStatus status) { return static_cast<std::int32_t>(status); }

class CEntryPoints : public ::testing::Test {
protected:
    static void Restore() {
        for (std::size_t i = 0; i < Corvane2Camera::SimulatedCameraCount(); ++i) {
            CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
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

using TextEntry = std::int32_t (*)(std::int32_t, void*, char*, std::int32_t);

std::string TextOf(TextEntry entry, std::int32_t kind, void* view) {
    char buffer[128];
    std::memset(buffer, 'x', sizeof buffer);
    const std::int32_t length = entry(kind, view, buffer, sizeof buffer);
    EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(buffer)));
    return buffer;
}

TEST_F(CEntryPoints, AgreeWithTheCppObjectsForBothKinds) {
    ASSERT_EQ(Corvane2Camera_Count(), Corvane2Camera::SimulatedCameraCount());
    Corvane2Camera_ListSimulated();
    EXPECT_EQ(Corvane2Camera_Count(), Corvane2Camera::SimulatedCameraCount()) << "listed once";
    int kindsSeen[2] = {0, 0};
    for (std::uint32_t i = 0; i < Corvane2Camera_Count(); ++i) {
        CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
        SCOPED_TRACE(camera->GetModelName());
        std::int32_t kind = -1;
        void* view = nullptr;
        ASSERT_EQ(Corvane2Camera_At(i, &kind, &view), kOk);

        // The view is the camera's view of the reported kind, as the GUI library would pass it.
        if (auto* gige = dynamic_cast<Corvane2::GigECamera*>(camera)) {
            EXPECT_EQ(kind, 1);
            EXPECT_EQ(view, static_cast<void*>(gige));
        } else {
            EXPECT_EQ(kind, 0);
            EXPECT_EQ(view, static_cast<void*>(dynamic_cast<Corvane2::Camera*>(camera)));
        }
        ASSERT_TRUE(kind == 0 || kind == 1);
        ++kindsSeen[kind];

        EXPECT_EQ(TextOf(Corvane2Camera_GetModelName, kind, view), camera->GetModelName());
        EXPECT_EQ(TextOf(Corvane2Camera_GetSerialNumber, kind, view), camera->GetSerialNumber());
        EXPECT_EQ(TextOf(Corvane2Camera_GetVendorName, kind, view), camera->GetVendorName());
        std::uint32_t words[4] = {};
        ASSERT_EQ(Corvane2Camera_GetGuid(kind, view, words), kOk);
        const Corvane2::ZVTGuid guid = camera->GetGuid();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(words[k], guid.value[k]) << "word " << k;

        // State changed on one side is seen on the other.
        ASSERT_EQ(Corvane2Camera_Open(kind, view), kOk);
        EXPECT_TRUE(camera->IsOpen());
        EXPECT_EQ(Corvane2Camera_IsOpen(kind, view), 1);

        EXPECT_EQ(Corvane2Camera_GetExposureTimeMin(kind, view), camera->GetExposureTimeMin());
        EXPECT_EQ(Corvane2Camera_GetExposureTimeMax(kind, view), camera->GetExposureTimeMax());
        EXPECT_EQ(Corvane2Camera_SetExposureTime(kind, view, 2500.0), kOk);
        EXPECT_EQ(camera->GetExposureTime(), 2500.0);
        ASSERT_EQ(camera->SetExposureTime(7500.0), CameraStatus::Ok);
        EXPECT_EQ(Corvane2Camera_GetExposureTime(kind, view), 7500.0);
        EXPECT_EQ(Corvane2Camera_SetExposureTime(kind, view, camera->GetExposureTimeMax() * 2),
                  Code(CameraStatus::OutOfRange));
        EXPECT_EQ(camera->GetExposureTime(), 7500.0);

        EXPECT_EQ(Corvane2Camera_GetGainMin(kind, view), camera->GetGainMin());
        EXPECT_EQ(Corvane2Camera_GetGainMax(kind, view), camera->GetGainMax());
        EXPECT_EQ(Corvane2Camera_SetGain(kind, view, 3.5), kOk);
        EXPECT_EQ(camera->GetGain(), 3.5);
        EXPECT_EQ(Corvane2Camera_SetGain(kind, view, -1.0), Code(CameraStatus::OutOfRange));
        EXPECT_EQ(Corvane2Camera_GetGain(kind, view), 3.5);

        EXPECT_EQ(Corvane2Camera_GetWidth(kind, view), camera->GetWidth());
        EXPECT_EQ(Corvane2Camera_GetHeight(kind, view), camera->GetHeight());
        const std::int32_t size =
            static_cast<std::int32_t>(Corvane2Camera_GetWidth(kind, view) *
                                      Corvane2Camera_GetHeight(kind, view));
        std::vector<unsigned char> frame(static_cast<std::size_t>(size));
        ASSERT_EQ(Corvane2Camera_StartAcquisition(kind, view), kOk);
        EXPECT_TRUE(camera->IsAcquiring());
        EXPECT_EQ(Corvane2Camera_IsAcquiring(kind, view), 1);
        EXPECT_EQ(Corvane2Camera_GrabFrame(kind, view, frame.data(), size, 1000), kOk);
        EXPECT_EQ(Corvane2Camera_GrabFrame(kind, view, frame.data(), size - 1, 1000),
                  Code(CameraStatus::BufferTooSmall));
        EXPECT_EQ(Corvane2Camera_GrabFrame(kind, view, frame.data(), -1, 1000),
                  Code(CameraStatus::BufferTooSmall));
        const std::uint64_t viaC = Corvane2Camera_GetFrameCount(kind, view);
        EXPECT_GE(viaC, 1u);
        EXPECT_LE(viaC, camera->GetFrameCount());
        ASSERT_EQ(Corvane2Camera_StopAcquisition(kind, view), kOk);
        EXPECT_FALSE(camera->IsAcquiring());

        ASSERT_EQ(Corvane2Camera_Close(kind, view), kOk);
        EXPECT_FALSE(camera->IsOpen());
    }
    EXPECT_GT(kindsSeen[0], 0);
    EXPECT_GT(kindsSeen[1], 0);
}

TEST_F(CEntryPoints, TextIsTruncatedWithATerminatorAndReportsItsFullLength) {
    std::int32_t kind = -1;
    void* view = nullptr;
    ASSERT_EQ(Corvane2Camera_At(0, &kind, &view), kOk);
    const std::string model = Corvane2Camera::SimulatedCamera(0)->GetModelName();
    const auto length = static_cast<std::int32_t>(model.size());
    ASSERT_GT(length, 4);

    EXPECT_EQ(Corvane2Camera_GetModelName(kind, view, nullptr, 0), length);
    const struct {
        std::int32_t capacity;
        std::string expected;
    } cases[] = {{1, ""}, {4, model.substr(0, 3)}, {length, model.substr(0, model.size() - 1)},
                 {length + 1, model}};
    for (const auto& c : cases) {
        std::vector<char> buffer(static_cast<std::size_t>(c.capacity) + 8, 'x');
        EXPECT_EQ(Corvane2Camera_GetModelName(kind, view, buffer.data(), c.capacity), length);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << "capacity " << c.capacity;
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.capacity)], 'x') << "nothing past capacity";
    }
}

TEST_F(CEntryPoints, RejectANullViewAndAnUnknownKind) {
    std::int32_t kind = -1;
    void* view = nullptr;
    ASSERT_EQ(Corvane2Camera_At(1, &kind, &view), kOk);
    CameraBase* camera = Corvane2Camera::SimulatedCamera(1);

    const struct {
        const char* name;
        std::int32_t kind;
        void* view;
    } cases[] = {{"NullCameraView", 0, nullptr},
                 {"NullGigEView", 1, nullptr},
                 {"KindTwo", 2, view},
                 {"NegativeKind", -1, view}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char text[16] = "untouched";
        EXPECT_EQ(Corvane2Camera_GetModelName(c.kind, c.view, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        std::strcpy(text, "untouched");
        EXPECT_EQ(Corvane2Camera_GetSerialNumber(c.kind, c.view, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        std::strcpy(text, "untouched");
        EXPECT_EQ(Corvane2Camera_GetVendorName(c.kind, c.view, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        std::uint32_t words[4] = {1, 2, 3, 4};
        EXPECT_EQ(Corvane2Camera_GetGuid(c.kind, c.view, words), kFailed);
        for (std::uint32_t w : words)
            EXPECT_EQ(w, 0u);

        EXPECT_EQ(Corvane2Camera_Open(c.kind, c.view), kFailed);
        EXPECT_EQ(Corvane2Camera_Close(c.kind, c.view), kFailed);
        EXPECT_EQ(Corvane2Camera_IsOpen(c.kind, c.view), 0);
        EXPECT_EQ(Corvane2Camera_SetExposureTime(c.kind, c.view, 1000.0), kFailed);
        EXPECT_EQ(Corvane2Camera_GetExposureTime(c.kind, c.view), 0.0);
        EXPECT_EQ(Corvane2Camera_GetExposureTimeMin(c.kind, c.view), 0.0);
        EXPECT_EQ(Corvane2Camera_GetExposureTimeMax(c.kind, c.view), 0.0);
        EXPECT_EQ(Corvane2Camera_SetGain(c.kind, c.view, 1.0), kFailed);
        EXPECT_EQ(Corvane2Camera_GetGain(c.kind, c.view), 0.0);
        EXPECT_EQ(Corvane2Camera_GetGainMin(c.kind, c.view), 0.0);
        EXPECT_EQ(Corvane2Camera_GetGainMax(c.kind, c.view), 0.0);
        EXPECT_EQ(Corvane2Camera_StartAcquisition(c.kind, c.view), kFailed);
        EXPECT_EQ(Corvane2Camera_StopAcquisition(c.kind, c.view), kFailed);
        EXPECT_EQ(Corvane2Camera_IsAcquiring(c.kind, c.view), 0);
        EXPECT_EQ(Corvane2Camera_GetWidth(c.kind, c.view), 0u);
        EXPECT_EQ(Corvane2Camera_GetHeight(c.kind, c.view), 0u);
        unsigned char frame[16];
        EXPECT_EQ(Corvane2Camera_GrabFrame(c.kind, c.view, frame, sizeof frame, 0), kFailed);
        EXPECT_EQ(Corvane2Camera_GetFrameCount(c.kind, c.view), 0u);
    }
    EXPECT_FALSE(camera->IsOpen()) << "no refused call reached the camera";
    EXPECT_EQ(camera->GetExposureTime(), 10000.0);

    EXPECT_EQ(Corvane2Camera_At(Corvane2Camera_Count(), &kind, &view),
              Code(CameraStatus::OutOfRange));
}

TEST_F(CEntryPoints, GrabRefusesFramesThatAreNotMono8) {
    std::int32_t kind = -1;
    void* view = nullptr;
    ASSERT_EQ(Corvane2Camera_At(0, &kind, &view), kOk);
    CameraBase* camera = Corvane2Camera::SimulatedCamera(0);
    ASSERT_EQ(camera->SetPixelFormat(Corvane2::PixelFormat::Mono16), CameraStatus::Ok);
    ASSERT_EQ(Corvane2Camera_Open(kind, view), kOk);
    ASSERT_EQ(Corvane2Camera_StartAcquisition(kind, view), kOk);
    // Even a buffer large enough for the 16-bit frame: the entry point promises 8-bit pixels.
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    EXPECT_EQ(Corvane2Camera_GrabFrame(kind, view, frame.data(),
                                       static_cast<std::int32_t>(frame.size()), 0),
              Code(CameraStatus::NotSupported));
}

} // namespace
