// Module functions over the dynamic loader. No allocation: every text goes through fixed
// buffers, so these functions cannot throw, like the system calls they stand in for.
#include "platform/ModuleFunctions.h"

#include "platform/MappedPath.h"
#include "text/Utf16.h"

#include <dlfcn.h>
#include <limits.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace Corvane2_Platform {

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
    char path[PATH_MAX];
    if (!MappedModulePath(module, path)) {
        return 0;
    }
    return WriteModulePath(path, buffer, size);
}

std::uint32_t WriteModulePath(std::string_view path, char16_t* buffer, std::uint32_t size) noexcept
{
    if (buffer == nullptr || size == 0) {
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

} // namespace Corvane2_Platform
