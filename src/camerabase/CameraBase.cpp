// CameraBase's constructor and destructor: defined here, out of line, so that this library holds
// (and exports) the class's dispatch table and type information, which the camera library's
// derived classes use. Both are empty on purpose: the data word belongs to the camera library.
#include <Corvane2/CameraBase.h>

namespace Corvane2 {

CameraBase::CameraBase() {} // NOLINT(modernize-use-equals-default): must not value-initialise

CameraBase::~CameraBase() = default;

} // namespace Corvane2
