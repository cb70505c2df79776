// Corvane2::ManagedException: how a managed exception reaches native callers.
//
// C++ cannot catch a managed exception. Every call of this library that enters the managed runtime
// and comes back with an exception throws a ManagedException instead, built at that moment from
// the runtime's own description of the exception. The original exception object stays alive for
// as long as a copy of the ManagedException exists, so a caller that talks to the runtime itself
// can inspect or rethrow it unchanged. what() is "Namespace.Type: message" (the type name alone
// when the message is empty).
#pragma once

#include <Corvane2/Export.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Corvane2_Runtime {
struct ExceptionAdoption;
} // namespace Corvane2_Runtime

namespace Corvane2 {

class CORVANE2GUI_API ManagedException : public std::runtime_error {
public:
    ManagedException(const ManagedException&) noexcept;
    ManagedException& operator=(const ManagedException&) noexcept;
    ~ManagedException() override;

    /// The managed exception's full type name, e.g. "System.IO.FileNotFoundException".
    const std::string& typeName() const noexcept;
    /// The managed exception's Message, UTF-8.
    const std::string& message() const noexcept;
    /// A strong GC handle whose target is the original exception object. Valid while this
    /// ManagedException or a copy of it exists; do not free it.
    std::uint32_t exceptionHandle() const noexcept;

private:
    // Only the library makes one: it adopts the strong GC handle it took for the exception object.
    friend struct Corvane2_Runtime::ExceptionAdoption;
    struct State;
    /// Takes the handle over (it is freed with the last copy, or at once if this throws), with the
    /// exception's full type name ("Namespace.Type") and its message, both UTF-8.
    CORVANE2GUI_LOCAL ManagedException(std::uint32_t exceptionHandle, std::string typeName,
                                       std::string message);
    CORVANE2GUI_LOCAL explicit ManagedException(std::shared_ptr<const State> state);
    std::shared_ptr<const State> m_state;
};

} // namespace Corvane2
