// The GC handles that the library takes and gives back through the runtime's C API in this
// process (see HandleCounter.cpp): how many are live, and the latest ones taken.
#pragma once

#include <cstdint>

namespace HandleCounter {

/// Handles taken and not yet freed.
long Live();

/// The handle most recently taken whose target is an object of the class `className` (simple
/// name); throws std::runtime_error when none of the latest handles is.
std::uint32_t LastHandleOf(const char* className);

} // namespace HandleCounter
