// The folder that holds this library: the one rule for "where is this library installed", which
// the companion resolver (the companions' folder) and the ahead-of-time images (their folder)
// both follow, and the one place where it is found and kept.
#pragma once

#include "platform/ModuleFunctions.h"
#include "text/WidenText.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Corvane2_Platform {

/// File name under which this library is installed and loaded; its folder holds the companions.
inline constexpr char kOwnFileName[] = "libCorvane2GUI_v140.so";

/// Size of the module path buffer of the first path query, terminating zero included.
inline constexpr std::uint32_t kModulePathCapacity = 256;
/// Size of the largest module path buffer: a path cut short by one buffer is asked for again with
/// one twice as large, up to this one. The system's path query never needs more than 4,096
/// units: the kernel reports paths of at most PATH_MAX - 1 = 4,095 bytes (MappedPath.h), and a
/// UTF-8 byte is at most one UTF-16 unit. So a library installed at a longer path has no folder.
inline constexpr std::uint32_t kLargestModulePathCapacity = 32768;

namespace detail {

/// The folder of a module path: everything before the own file name, which must be the path's
/// last part (ordinal, case-sensitive). Taking the first occurrence anywhere would pick a wrong
/// folder when a folder is named like the file ("/srv/libX.so/lib/libX.so" is in
/// "/srv/libX.so/lib/", not "/srv/"). A path that is not absolute would be looked for from the
/// current directory, which is not this library's folder: none.
std::optional<std::u16string> FolderOfPath(std::u16string_view modulePath, std::u16string_view ownFileName);

/// Holds the reference that a successful LoadLibraryExW took and gives it back exactly once,
/// on every way out of the scope that looked the module up.
template <class Modules>
class ModuleReference {
public:
    ModuleReference(Modules& modules, void* module) : m_modules(modules), m_module(module) {}
    ModuleReference(const ModuleReference&) = delete;
    ModuleReference& operator=(const ModuleReference&) = delete;
    ~ModuleReference() { static_cast<void>(m_modules.FreeLibrary(m_module)); }

    void* get() const { return m_module; }

private:
    Modules& m_modules;
    void* m_module;
};

/// The full path of `module`, or none when the query fails or the path does not fit the largest
/// buffer. Only the units the query reports as written are read.
template <class Modules>
std::optional<std::u16string> ModulePath(Modules& modules, void* module)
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

} // namespace detail

/// The folder (ending with its separator) that holds this library, read through `modules` (the
/// system's SystemModules, or anything with the same three members): the module loaded under
/// kOwnFileName, its full path (asked for with kModulePathCapacity units, and again with twice as
/// many each time the answer was cut short, up to kLargestModulePathCapacity), without its last
/// part, which must be kOwnFileName exactly. None when the module is not loaded under that name,
/// the path query fails or the path does not fit the largest buffer, or the path is not
/// absolute. The reference the lookup takes is given back before returning. Throws nothing but
/// std::bad_alloc (and what `modules` throws).
template <class Modules>
std::optional<std::u16string> FindLibraryFolder(Modules& modules)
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
        const detail::ModuleReference<Modules> held(modules, module);
        path = detail::ModulePath(modules, held.get());
    } // the module reference is given back here, before answering
    // A failed query gives no folder. Answering with the bare file name instead would load a
    // same-named file from the current directory.
    if (!path) {
        return std::nullopt;
    }
    return detail::FolderOfPath(*path, ownFileName);
}

/// The first folder a look-up finds, kept for the life of the process; until one is found, each
/// Get() looks again, so a look-up that failed for a passing reason (no file descriptor left,
/// say) is not the last word. Safe to use from several threads at once. The kept text is never
/// destroyed: a resolve handler may still run on another thread, or from a late exit handler,
/// after static storage would have been torn down (and a destructor would need a static
/// initialiser to register it, while loading the library must run nothing).
class KeptFolder {
public:
    constexpr KeptFolder() = default;
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

    /// The kept folder; when none is kept yet, the one `find()` (an optional<u16string>) gives,
    /// which is kept from then on, or none.
    template <class Find>
    std::optional<std::u16string> Get(Find&& find)
    {
        if (const std::u16string* kept = m_kept.load(std::memory_order_acquire)) {
            return *kept;
        }
        std::optional<std::u16string> found = find();
        if (!found) {
            return std::nullopt;
        }
        auto* fresh = new std::u16string(*found);
        const std::u16string* expected = nullptr;
        if (!m_kept.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
            delete fresh; // another thread kept its answer first: that one holds
            return *expected;
        }
        return found;
    }

private:
    std::atomic<const std::u16string*> m_kept{nullptr};
};

/// This library's folder: FindLibraryFolder over the system's module functions, through one
/// KeptFolder for the process.
std::optional<std::u16string> LibraryFolder();

} // namespace Corvane2_Platform
