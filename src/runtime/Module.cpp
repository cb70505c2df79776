// Module functions over the dynamic loader. No allocation: every text goes through fixed
// buffers, so these functions cannot throw, like the system calls they stand in for.
#include "runtime/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

namespace Corvane2_Platform {
namespace {

/// Decodes the UTF-8 sequence at text[at, length) into one code point and advances at. False for
/// anything that is not well-formed UTF-8: stray or missing continuation bytes, overlong forms,
/// encoded surrogates, values above U+10FFFF.
bool DecodeUtf8(const unsigned char* text, std::size_t length, std::size_t& at, char32_t& codePoint)
{
    const unsigned char lead = text[at];
    std::size_t extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return true;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false; // continuation byte, 0xC0/0xC1 (always overlong) or 0xF5-0xFF
    }
    if (length - at <= extra) {
        return false;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const unsigned char next = text[at + i];
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    codePoint = value;
    at += extra + 1;
    return true;
}

/// UTF-16 length of a UTF-8 text, or false when it is not well-formed.
bool Utf16Length(const char* utf8, std::size_t& units)
{
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    const std::size_t length = std::strlen(utf8);
    units = 0;
    for (std::size_t at = 0; at < length;) {
        char32_t codePoint = 0;
        if (!DecodeUtf8(text, length, at, codePoint)) {
            return false;
        }
        units += codePoint < 0x10000 ? 1 : 2;
    }
    return true;
}

/// Writes the first `count` UTF-16 units of a well-formed UTF-8 text into buffer.
void WriteUtf16(const char* utf8, char16_t* buffer, std::size_t count)
{
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    const std::size_t length = std::strlen(utf8);
    std::size_t written = 0;
    for (std::size_t at = 0; at < length && written < count;) {
        char32_t codePoint = 0;
        DecodeUtf8(text, length, at, codePoint);
        if (codePoint < 0x10000) {
            buffer[written++] = static_cast<char16_t>(codePoint);
        } else {
            const char32_t offset = codePoint - 0x10000;
            buffer[written++] = static_cast<char16_t>(0xD800 + (offset >> 10));
            if (written < count) {
                buffer[written++] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
            }
        }
    }
}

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
    std::size_t units = 0;
    if (!Utf16Length(path, units)) {
        return 0; // a path that UTF-16 cannot carry would name another file
    }
    if (units < size) {
        WriteUtf16(path, buffer, units);
        buffer[units] = u'\0';
        return static_cast<std::uint32_t>(units);
    }
    // Cut short: as much as fits with the zero, and the full size as the signal.
    WriteUtf16(path, buffer, size - 1);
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
