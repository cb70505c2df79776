// The companion resolver's decision: which file, if any, answers a failed assembly load.
//
// Everything but allocation is noexcept here; std::bad_alloc is the only exception that can leave.
#include "resolver/ResolveDecision.h"

#include "api/WidenText.h"

#include <memory>
#include <utility>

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

/// The folder of a module path: everything before the own file name, which must be the path's
/// last part (ordinal, case-sensitive). Taking the first occurrence anywhere would pick a wrong
/// folder when a folder is named like the file ("/srv/libX.so/lib/libX.so" is in
/// "/srv/libX.so/lib/", not "/srv/"). A path that is not absolute would be looked for from the
/// current directory, which is not this library's folder: none.
std::optional<std::u16string> FolderOfPath(std::u16string_view modulePath, std::u16string_view ownFileName)
{
    const std::size_t nameLength = ownFileName.size();
    if (modulePath.size() <= nameLength || modulePath.front() != u'/' || !modulePath.ends_with(ownFileName) ||
        modulePath[modulePath.size() - nameLength - 1] != u'/') {
        return std::nullopt;
    }
    return std::u16string(modulePath.substr(0, modulePath.size() - nameLength));
}

/// The full path of `module`, or none when the query fails or the path does not fit the largest
/// buffer. Only the units the query reports as written are read.
std::optional<std::u16string> ModulePath(ModuleFunctions& modules, void* module)
{
    // The first try on the stack, as most paths fit.
    char16_t path[kModulePathCapacity];
    std::uint32_t written = modules.GetModuleFileNameW(module, path, kModulePathCapacity);
    if (written == 0) {
        return std::nullopt;
    }
    if (written < kModulePathCapacity) {
        return std::u16string(path, written);
    }
    // Cut short (a result of the full size): ask again with a buffer twice as large each time.
    for (std::uint32_t size = kModulePathCapacity * 2; size <= kLargestModulePathCapacity; size *= 2) {
        const std::unique_ptr<char16_t[]> larger(new char16_t[size]);
        written = modules.GetModuleFileNameW(module, larger.get(), size);
        if (written == 0) {
            return std::nullopt;
        }
        if (written < size) {
            return std::u16string(larger.get(), written);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::u16string> FindLibraryFolder(ModuleFunctions& modules)
{
    // The own file name, widened the same way as every other 8-bit text of the library (ASCII
    // stays as it is).
    const std::u16string ownFileName = Corvane2::WidenText(kOwnFileName);
    void* const module = modules.LoadLibraryExW(ownFileName.c_str(), nullptr, 0);
    if (module == nullptr) {
        return std::nullopt; // not loaded under the own file name
    }
    std::optional<std::u16string> path;
    {
        const ModuleReference held(modules, module);
        path = ModulePath(modules, held.get());
    } // the module reference is given back here, before answering
    // A failed query gives no folder. Answering with the bare file name instead would load a
    // same-named file from the current directory.
    if (!path) {
        return std::nullopt;
    }
    return FolderOfPath(*path, ownFileName);
}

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
