// Who holds control of a GigE Vision camera, asked without taking control: one GVCP READREG of the
// control-channel privilege bootstrap register, sent by this library itself.
#pragma once

#include <cstdint>
#include <string>

namespace Corvane2Camera::detail {

enum class ControlPrivilege {
    NoAnswer,        // nothing (or nothing well-formed) came back in time
    Free,            // no application holds control
    HeldByAnApplication, // an application holds control or exclusive access: this one or another
};

/// Reads the control-channel privilege register of the GigE Vision camera at a dotted IPv4
/// address: a unicast READREG to its control port, a few attempts within about 0.6 s. Every size
/// in the answer is checked before anything is copied from it.
ControlPrivilege QueryControlPrivilege(const std::string& address);

} // namespace Corvane2Camera::detail
