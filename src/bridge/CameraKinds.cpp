/*
 * Both tests are pointer casts, so a mismatch yields null instead of throwing; nothing is cached.
 */
#include "bridge/CameraKinds.h"

namespace Corvane2_ILBridge {

Corvane2::GigECamera* AsGigECamera(Corvane2::CameraBase* pCamera)
{
    return dynamic_cast<Corvane2::GigECamera*>(pCamera);
}

Corvane2::Camera* AsCamera(Corvane2::CameraBase* pCamera)
{
    return dynamic_cast<Corvane2::Camera*>(pCamera);
}

} // namespace Corvane2_ILBridge
