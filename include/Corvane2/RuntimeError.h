// Corvane2::RuntimeError: a failure of this library before any managed object can exist.
//
// A dialog's construction first makes the managed runtime ready: it joins the runtime already
// running in the process or starts one, keeps this library loaded, and loads the library's own
// managed half into it. When that fails, there is no managed exception to hand over, and the
// constructor throws a RuntimeError whose what() says which step failed. Every later failure that
// the runtime or a companion reports is a Corvane2::ManagedException instead.
#pragma once

#include <Corvane2/Export.h>

#include <stdexcept>
#include <string>

namespace Corvane2 {

class CORVANE2GUI_API RuntimeError : public std::runtime_error {
public:
    /// `what` names the step that failed, starting with "Corvane2GUI: ".
    explicit RuntimeError(const std::string& what);
    RuntimeError(const RuntimeError&) noexcept;
    RuntimeError& operator=(const RuntimeError&) noexcept;
    ~RuntimeError() override;
};

} // namespace Corvane2
