// Module functions over the dynamic loader. No allocation: every text goes through fixed
// buffers, so these functions cannot throw, like the system calls they stand in for.
#include "resolver/ModuleFunctions.h"

#include "text/Utf16.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <span>

namespace Corvane2_Platform {
namespace {

/// The absolute path of the loaded object `module` (whose link map is `map`), written into path,
/// or false.
bool AbsoluteModulePath(HMODULE module, const link_map& map, char (&path)[PATH_MAX])
{
    const char* const name = map.l_name;
    if (name == nullptr || name[0] == '\0') {
        // The main program is listed without a name.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length <= 0) {
            return false;
        }
        path[length] = '\0';
        return true;
    }

    const std::size_t nameLength = std::strlen(name);
    if (name[0] == '/') {
        if (nameLength >= sizeof path) {
            return false;
        }
        std::memcpy(path, name, nameLength + 1);
        return true;
    }

    // Loaded under a relative path, relative to the working directory of that moment. Resolve
    // the folder part against today's working directory and keep the file name as it was loaded
    // (resolving the file itself could swap in a link target of another name).
    const char* const slash = std::strrchr(name, '/');
    const char* const fileName = slash != nullptr ? slash + 1 : name;
    char folder[PATH_MAX];
    if (slash == nullptr) {
        std::memcpy(folder, ".", 2);
    } else {
        const auto folderLength = static_cast<std::size_t>(slash - name);
        if (folderLength >= sizeof folder) {
            return false;
        }
        std::memcpy(folder, name, folderLength);
        folder[folderLength] = '\0';
    }
    char resolved[PATH_MAX];
    if (realpath(folder, resolved) == nullptr) {
        return false;
    }
    const std::size_t folderLength = std::strlen(resolved);
    const bool atRoot = folderLength == 1; // "/" needs no separator of its own
    const std::size_t fileNameLength = std::strlen(fileName);
    if (folderLength + (atRoot ? 0 : 1) + fileNameLength >= sizeof path) {
        return false;
    }
    std::memcpy(path, resolved, folderLength);
    std::size_t at = folderLength;
    if (!atRoot) {
        path[at++] = '/';
    }
    std::memcpy(path + at, fileName, fileNameLength + 1);

    // The working directory may have changed since, and objects without a file (the vDSO) carry
    // a bare name too: answer only when the loader itself says this path is that same object
    // (it compares the file's identity and, with RTLD_NOLOAD, never loads the file).
    void* const same = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (same == nullptr) {
        return false;
    }
    const bool isModule = same == module;
    dlclose(same);
    return isModule;
}

} // namespace

HMODULE LoadLibraryExW(const char16_t* fileName, void* hFile, std::uint32_t flags) noexcept
{
    if (fileName == nullptr || hFile != nullptr || flags != 0) {
        return nullptr;
    }
    // dlopen takes bytes; only ASCII narrows without a choice of encoding.
    char narrow[PATH_MAX];
    std::size_t length = 0;
    for (; fileName[length] != u'\0'; ++length) {
        if (fileName[length] > 0x7F || length + 1 >= sizeof narrow) {
            return nullptr;
        }
        narrow[length] = static_cast<char>(fileName[length]);
    }
    if (length == 0) {
        return nullptr; // dlopen("") would hand out the main program
    }
    narrow[length] = '\0';
    // RTLD_NOLOAD: find what is already in the process, never load (and run) anything new.
    return dlopen(narrow, RTLD_LAZY | RTLD_NOLOAD);
}

std::uint32_t GetModuleFileNameW(HMODULE module, char16_t* buffer, std::uint32_t size) noexcept
{
    if (module == nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        return 0;
    }
    char path[PATH_MAX];
    if (!AbsoluteModulePath(module, *map, path)) {
        return 0;
    }
    // A path that is not well-formed UTF-8 would come out altered, naming another file.
    const Corvane2_Text::Converted measured = Corvane2_Text::Utf8ToUtf16(path, {});
    if (!measured.wellFormed) {
        return 0;
    }
    if (measured.units < size) {
        Corvane2_Text::Utf8ToUtf16(path, std::span<char16_t>(buffer, measured.units));
        buffer[measured.units] = u'\0';
        return static_cast<std::uint32_t>(measured.units);
    }
    // Cut short: as much as fits with the zero, and the full size as the signal.
    Corvane2_Text::Utf8ToUtf16(path, std::span<char16_t>(buffer, size - 1));
    buffer[size - 1] = u'\0';
    return size;
}

bool FreeLibrary(HMODULE module) noexcept
{
    return module != nullptr && dlclose(module) == 0;
}

void* SystemModuleFunctions::LoadLibraryExW(const char16_t* fileName, void* hFile, std::uint32_t flags)
{
    return Corvane2_Platform::LoadLibraryExW(fileName, hFile, flags);
}

std::uint32_t SystemModuleFunctions::GetModuleFileNameW(void* module, char16_t* buffer, std::uint32_t size)
{
    return Corvane2_Platform::GetModuleFileNameW(module, buffer, size);
}

bool SystemModuleFunctions::FreeLibrary(void* module)
{
    return Corvane2_Platform::FreeLibrary(module);
}

} // namespace Corvane2_Platform
