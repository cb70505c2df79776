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

/// Size of the module path buffer of the first path query, terminating zero included.
inline constexpr std::uint32_t kModulePathCapacity = 256;
/// Size of the largest module path buffer: a path cut short by one buffer is asked for again with
/// one twice as large, up to this one.
inline constexpr std::uint32_t kLargestModulePathCapacity = 32768;

/// The folder (ending with its separator) that holds this library, read through modules: the
/// module loaded under kOwnFileName, its full path (asked for with kModulePathCapacity units, and
/// again with twice as many each time the answer was cut short, up to
/// kLargestModulePathCapacity), without its last part, which must be kOwnFileName exactly. None
/// when the module is not loaded under that name, the path query fails or the path does not fit
/// the largest buffer, or the path is not absolute. The reference the lookup takes is given back
/// before returning. Throws nothing but std::bad_alloc.
std::optional<std::u16string> FindLibraryFolder(ModuleFunctions& modules);

/// The path of the file that answers a failed load of requestedName (an assembly display name:
/// simple name, usually followed by ", Version=..., Culture=..., PublicKeyToken=..."), or none.
/// referenceNames are the display names of this library's references, in reference-table order.
/// Only a reference whose simple name equals the requested one exactly can match, and only when
/// that name is one file name (not empty, no '/', no zero unit); the answer is then
/// libraryFolder + <requested simple name> + ".dll", or none when libraryFolder is none.
/// Throws nothing but std::bad_alloc.
std::optional<std::u16string> FindCandidatePath(std::u16string_view requestedName,
                                                std::span<const std::u16string_view> referenceNames,
                                                const std::optional<std::u16string>& libraryFolder);

} // namespace AssemblyResolver
