// The companion resolver's decision, free of the managed runtime: given what a failed assembly
// load asked for, what this library references and its folder (platform/LibraryFolder.h), find
// the file to load, or answer none.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace AssemblyResolver {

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
