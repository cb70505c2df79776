// Corvane2::RuntimeError: defined here, out of line, so that this library holds (and exports) its
// dispatch table and type information, and a caller's catch matches what the library throws.
#include <Corvane2/RuntimeError.h>

namespace Corvane2 {

RuntimeError::RuntimeError(const std::string& what) : std::runtime_error(what) {}
RuntimeError::RuntimeError(const RuntimeError&) noexcept = default;
RuntimeError& RuntimeError::operator=(const RuntimeError&) noexcept = default;
RuntimeError::~RuntimeError() = default;

} // namespace Corvane2
