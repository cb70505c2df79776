// The companion resolver's decision, free of the managed runtime: given what a failed assembly
// load asked for and what this library references, find the file to load, or answer none.
#pragma once

#include "resolver/ModuleFunctions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace AssemblyResolver {

/// File name under which this library is installed and loaded; its folder holds the companions.
inline constexpr char kOwnFileName[] = "libCorvane2GUI_v140.so";

/// Size of the module path buffer, terminating zero included.
inline constexpr std::uint32_t kModulePathCapacity = 256;

/// The path of the file that answers a failed load of requestedName (an assembly display name:
/// simple name, usually followed by ", Version=..., Culture=..., PublicKeyToken=..."), or none.
/// referenceNames are the display names of this library's references, in reference-table order.
/// Only a reference whose simple name equals the requested one exactly can match; the answer is
/// then <folder of this library>/<requested simple name>.dll. The folder is the module path without
/// its last part, which must be kOwnFileName exactly; there is no answer when the module is not loaded under
/// that name, the path query fails or is cut short, or no folder precedes the name (a bare name
/// would be looked for in the current directory). A request that matches no reference calls no
/// module function; every reference the lookup takes is given back before the answer.
/// Throws nothing but std::bad_alloc.
std::optional<std::u16string> FindCandidatePath(std::u16string_view requestedName,
                                                std::span<const std::u16string_view> referenceNames,
                                                ModuleFunctions& modules);

} // namespace AssemblyResolver
