// Keeping this library mapped for the rest of the process, for work that outlives the call that
// starts it (the background warm-up): the first use of the runtime does the same.
#pragma once

namespace Corvane2_Runtime {

/// From now on a host's dlclose no longer unmaps this library. Calling it again changes nothing.
/// Throws Corvane2::RuntimeError when the library cannot find or hold its own mapping.
void KeepLibraryLoaded();

} // namespace Corvane2_Runtime
