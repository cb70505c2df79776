// The non-GigE open path (a camera opened by device id through arv_open_device, as USB3 Vision
// cameras are) against Aravis's in-process Fake interface, listed through the library's test-only
// hook: no USB3 Vision camera is at hand. Runs through tools/private-network like every camera test.
#include "FakeCameras.h"

#include <Corvane2Camera/Cameras.h>

#include "../../camera/src/TestHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;

TEST(NonGigEPath, AFakeInterfaceDeviceIsListedOpenedByIdAndStreams) {
    ASSERT_EQ(Corvane2Test::PrivateNetworkProblem(), "");
    Corvane2Camera::DiscoverCameras(5000);
    for (std::size_t i = 0; i < Corvane2Camera::CameraCount(); ++i)
        ASSERT_STRNE(Corvane2Camera::CameraProtocol(Corvane2Camera::CameraAt(i)), "USB3 Vision")
            << "without the hook no such device is listed";

    Corvane2Camera::detail::ListAravisFakeInterfaceForTests();
    Corvane2Camera::DiscoverCameras(5000);
    CameraBase* camera = nullptr;
    for (std::size_t i = 0; i < Corvane2Camera::CameraCount(); ++i)
        if (std::strcmp(Corvane2Camera::CameraProtocol(Corvane2Camera::CameraAt(i)), "USB3 Vision") == 0)
            camera = Corvane2Camera::CameraAt(i);
    ASSERT_NE(camera, nullptr) << "the Fake interface's device is listed through the non-GigE path";
    EXPECT_EQ(dynamic_cast<Corvane2::GigECamera*>(camera), nullptr);
    EXPECT_STREQ(Corvane2Camera::CameraAddress(camera), "");
    EXPECT_EQ(camera->GetWidth(), 0u) << "before Open";

    ASSERT_EQ(camera->Open(), CameraStatus::Ok);
    EXPECT_TRUE(camera->IsOpen());
    EXPECT_GT(camera->GetWidth(), 0u);
    EXPECT_EQ(Corvane2Camera::GetFrameStatistics(camera).packetSize, 0u) << "no GigE stream";
    ASSERT_EQ(camera->SetPixelFormat(Corvane2::PixelFormat::Mono8), CameraStatus::Ok);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    EXPECT_EQ(camera->GrabFrame(frame.data(), frame.size(), 5000), CameraStatus::Ok);
    EXPECT_EQ(camera->StopAcquisition(), CameraStatus::Ok);
    EXPECT_EQ(camera->Close(), CameraStatus::Ok);
    EXPECT_FALSE(camera->IsOpen());
}

} // namespace
