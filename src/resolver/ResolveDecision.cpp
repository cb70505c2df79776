// The companion resolver's decision: which file, if any, answers a failed assembly load.
//
// Stateless: the module lookup and the module path are fetched anew on every call. Everything
// but allocation is noexcept here; std::bad_alloc is the only exception that can leave.
#include "resolver/ResolveDecision.h"

#include "api/WidenText.h"

#include <utility>

namespace AssemblyResolver {
namespace {

/// The simple name of an assembly display name: the text before the first ',' (all of it when
/// there is none). Version, culture and public key token play no part in matching.
std::u16string_view SimpleName(std::u16string_view displayName)
{
    return displayName.substr(0, displayName.find(u','));
}

/// Holds the reference that a successful LoadLibraryExW took and gives it back exactly once,
/// on every way out of the scope that looked the module up.
class ModuleReference {
public:
    ModuleReference(ModuleFunctions& modules, void* module) : m_modules(modules), m_module(module) {}
    ModuleReference(const ModuleReference&) = delete;
    ModuleReference& operator=(const ModuleReference&) = delete;
    ~ModuleReference() { static_cast<void>(m_modules.FreeLibrary(m_module)); }

    void* get() const { return m_module; }

private:
    ModuleFunctions& m_modules;
    void* m_module;
};

/// The folder (ending with its separator) from which this library was loaded, read from the
/// path of the module that `module` refers to; none when that path cannot be trusted.
std::optional<std::u16string> FolderOfModule(ModuleFunctions& modules, void* module,
                                             std::u16string_view ownFileName)
{
    // Not cleared beforehand: only the units the query reports as written are read.
    char16_t path[kModulePathCapacity];
    const std::uint32_t written = modules.GetModuleFileNameW(module, path, kModulePathCapacity);

    // A failed query gives no folder. Answering with the bare file name instead would load a
    // same-named file from the current directory, which is not this library's folder.
    if (written == 0) {
        return std::nullopt;
    }
    // A result of the full size means the path was cut short: whatever it still holds is not the
    // whole path of the library.
    if (written >= kModulePathCapacity) {
        return std::nullopt;
    }

    const std::u16string_view modulePath(path, written);
    // The library's folder is everything before its own file name, which must be the path's last
    // part (ordinal, case-sensitive). Taking the first occurrence anywhere would pick a wrong
    // folder when a folder is named like the file ("/srv/libX.so/lib/libX.so" is in
    // "/srv/libX.so/lib/", not "/srv/"). Without a folder in front of the name, the candidate
    // would again be relative to the current directory: no answer either.
    const std::size_t nameLength = ownFileName.size();
    if (modulePath.size() <= nameLength || !modulePath.ends_with(ownFileName) ||
        modulePath[modulePath.size() - nameLength - 1] != u'/') {
        return std::nullopt;
    }
    const std::size_t at = modulePath.size() - nameLength;
    return std::u16string(modulePath.substr(0, at));
}

} // namespace

std::optional<std::u16string> FindCandidatePath(std::u16string_view requestedName,
                                                std::span<const std::u16string_view> referenceNames,
                                                ModuleFunctions& modules)
{
    const std::u16string_view requested = SimpleName(requestedName);
    // The own file name, widened the same way as every other 8-bit text of the library (ASCII
    // stays as it is); only a request that matches a reference needs it.
    std::u16string ownFileName;

    for (const std::u16string_view reference : referenceNames) {
        if (SimpleName(reference) != requested) {
            continue;
        }
        if (ownFileName.empty()) {
            ownFileName = Corvane2::WidenText(kOwnFileName);
        }

        void* const module = modules.LoadLibraryExW(ownFileName.c_str(), nullptr, 0);
        if (module == nullptr) {
            // Not loaded under the own file name. Reference names differ from each other, so in
            // practice nothing further matches and the request stays unresolved.
            continue;
        }

        std::optional<std::u16string> folder;
        {
            const ModuleReference held(modules, module);
            folder = FolderOfModule(modules, held.get(), ownFileName);
        } // the module reference is given back here, before answering
        if (!folder) {
            return std::nullopt;
        }

        std::u16string candidate = std::move(*folder);
        candidate += requested;
        candidate += u".dll";
        return candidate;
    }
    return std::nullopt;
}

} // namespace AssemblyResolver
