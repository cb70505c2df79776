// The companion resolver's decision: which file, if any, answers a failed assembly load.
//
// Everything but allocation is noexcept here; std::bad_alloc is the only exception that can leave.
#include "resolver/ResolveDecision.h"

namespace AssemblyResolver {
namespace {

/// The simple name of an assembly display name: the text before the first ',' (all of it when
/// there is none). Version, culture and public key token play no part in matching.
std::u16string_view SimpleName(std::u16string_view displayName)
{
    return displayName.substr(0, displayName.find(u','));
}

/// Whether name can stand as one file name inside the library's folder: a '/' would reach
/// another folder, and a zero unit would end the path early and name another file.
bool IsOneFileName(std::u16string_view name)
{
    return !name.empty() && name.find(u'/') == std::u16string_view::npos &&
           name.find(u'\0') == std::u16string_view::npos;
}

/// The requested simple name when it is that of one of the references, or none.
std::optional<std::u16string_view> ReferencedSimpleName(std::u16string_view requestedName,
                                                        std::span<const std::u16string_view> referenceNames)
{
    const std::u16string_view requested = SimpleName(requestedName);
    if (!IsOneFileName(requested)) {
        return std::nullopt;
    }
    for (const std::u16string_view reference : referenceNames) {
        if (SimpleName(reference) == requested) {
            return requested;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::u16string> FindCandidatePath(std::u16string_view requestedName,
                                                std::span<const std::u16string_view> referenceNames,
                                                const std::optional<std::u16string>& libraryFolder)
{
    const std::optional<std::u16string_view> simpleName = ReferencedSimpleName(requestedName, referenceNames);
    if (!simpleName || !libraryFolder) {
        return std::nullopt;
    }
    std::u16string candidate = *libraryFolder;
    candidate += *simpleName;
    candidate += u".dll";
    return candidate;
}

} // namespace AssemblyResolver
