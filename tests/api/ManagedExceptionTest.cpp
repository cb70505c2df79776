// Corvane2::ManagedException's public face, checked when this file compiles: copyable and
// catchable by anyone, made only by the library, which alone adopts the GC handle it took for the
// exception object.
#include <Corvane2/ManagedException.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

using Corvane2::ManagedException;

static_assert(!std::is_constructible_v<ManagedException, std::uint32_t, std::string, std::string>,
              "only the library adopts a GC handle");
static_assert(!std::is_default_constructible_v<ManagedException>);
static_assert(std::is_nothrow_copy_constructible_v<ManagedException>);
static_assert(std::is_nothrow_copy_assignable_v<ManagedException>);
static_assert(std::is_base_of_v<std::runtime_error, ManagedException>);

} // namespace
