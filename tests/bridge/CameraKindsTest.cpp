// The camera-kind test on cameras made in another module (the camera library), against the type
// information this library exports.
#include "bridge/CameraKinds.h"

#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/SimulatedCameras.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace {

using Corvane2_ILBridge::AsCamera;
using Corvane2_ILBridge::AsGigECamera;

TEST(CameraKinds, CamerasMadeInTheCameraLibraryAreRecognisedHere)
{
    int gige = 0;
    int plain = 0;
    for (std::size_t i = 0; i < Corvane2Camera::SimulatedCameraCount(); ++i) {
        Corvane2::CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
        Corvane2::GigECamera* asGigE = AsGigECamera(camera);
        Corvane2::Camera* asCamera = AsCamera(camera);
        // Exactly one kind, and the view is the same object.
        ASSERT_NE(asGigE == nullptr, asCamera == nullptr) << "camera " << i;
        EXPECT_EQ(asGigE ? static_cast<Corvane2::CameraBase*>(asGigE) : asCamera, camera);
        (asGigE ? gige : plain) += 1;
    }
    EXPECT_GT(gige, 0);
    EXPECT_GT(plain, 0);
}

TEST(CameraKinds, NullAndAThirdKindAreNeither)
{
    EXPECT_EQ(AsGigECamera(nullptr), nullptr);
    EXPECT_EQ(AsCamera(nullptr), nullptr);
    std::unique_ptr<Corvane2::CameraBase, void (*)(Corvane2::CameraBase*)> other(
        Corvane2Camera::CreateOtherKindCamera(), Corvane2Camera::DestroyOtherKindCamera);
    EXPECT_EQ(AsGigECamera(other.get()), nullptr);
    EXPECT_EQ(AsCamera(other.get()), nullptr);
}

} // namespace
