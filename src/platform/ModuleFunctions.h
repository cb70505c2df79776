// The three Windows module functions, the system's own: a thin stand-in taking and writing 16-bit
// text (char16_t), defined in ModuleFunctions_unix.cpp: the lookup over dlopen, the release over
// dlclose, the path query over the mapped file's path (MappedPath.h). The resolver's interface to
// them, which its tests stand in for, is resolver/ModuleFunctions.h.
//
// They keep their Windows names and the behaviour the resolver relies on:
//   LoadLibraryExW(name, nullptr, 0)  ~ dlopen(name, RTLD_LAZY | RTLD_NOLOAD): the handle of a
//       module already in the process under that file name, with one more reference counted on
//       it. Unlike its namesake it never loads anything.
//   GetModuleFileNameW(module, buf, n) ~ the path the kernel reports for the module's mapping
//       (/proc/self/maps), with its namesake's truncation rule (see below).
//   FreeLibrary(module)                ~ dlclose: gives back one reference.
#pragma once

#include <cstdint>
#include <string_view>

namespace Corvane2_Platform {

/// Opaque handle of a module in the process (a dlopen handle).
using HMODULE = void*;

/// The module that is already loaded under fileName, with one more reference on it, or null.
/// fileName is zero-terminated 16-bit text; it must be non-empty plain ASCII shorter than
/// PATH_MAX (anything else gives null). A name without '/' matches a loaded library by the name
/// it was loaded under (its SONAME, for one the program links). hFile must be null and flags 0:
/// no other use is supported and either gives null. The lookup never loads a module, so it runs
/// no module's initialisers.
HMODULE LoadLibraryExW(const char16_t* fileName, void* hFile, std::uint32_t flags) noexcept;

/// Writes the full path of module, as UTF-16 with a terminating zero, into buffer[0, size).
/// Returns the number of units written without the zero. When the path does not fit, writes its
/// first size-1 units and a zero and returns size (so a result equal to size means "cut short",
/// and the cut may split a surrogate pair). Returns 0 and writes nothing on failure: null module,
/// null buffer, size 0, a path that is not well-formed UTF-8 or cannot be made absolute.
/// The path is that of the file really mapped for the module, as the kernel reports it, with the
/// loader's name as the fallback: MappedModulePath (platform/MappedPath.h).
std::uint32_t GetModuleFileNameW(HMODULE module, char16_t* buffer, std::uint32_t size) noexcept;

/// The text GetModuleFileNameW writes for a module whose path is the UTF-8 text `path`, by the
/// same rules (result, truncation, failure for a null buffer, size 0 or a path that is not
/// well-formed UTF-8).
std::uint32_t WriteModulePath(std::string_view path, char16_t* buffer, std::uint32_t size) noexcept;

/// Gives back one reference taken by LoadLibraryExW; true on success, false for a null handle or
/// when dlclose reports an error. The module stays loaded while other references hold it.
bool FreeLibrary(HMODULE module) noexcept;

/// The functions above as members, for code that takes its module functions as a parameter
/// (FindLibraryFolder in LibraryFolder.h).
struct SystemModules {
    HMODULE LoadLibraryExW(const char16_t* fileName, void* hFile, std::uint32_t flags) const noexcept
    {
        return Corvane2_Platform::LoadLibraryExW(fileName, hFile, flags);
    }
    std::uint32_t GetModuleFileNameW(HMODULE module, char16_t* buffer, std::uint32_t size) const noexcept
    {
        return Corvane2_Platform::GetModuleFileNameW(module, buffer, size);
    }
    bool FreeLibrary(HMODULE module) const noexcept { return Corvane2_Platform::FreeLibrary(module); }
};

} // namespace Corvane2_Platform
