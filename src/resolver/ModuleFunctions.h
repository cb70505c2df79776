// The three Windows module functions as the resolver's decision sees them: an interface, so that
// tests can stand in for the system. The system's own functions are platform/ModuleFunctions.h;
// FindLibraryFolder (platform/LibraryFolder.h) takes either.
#pragma once

#include <cstdint>

namespace AssemblyResolver {

/// The three module functions the decision needs. They behave like the system functions of
/// platform/ModuleFunctions.h.
class ModuleFunctions {
public:
    virtual ~ModuleFunctions() = default;
    /// The module already loaded under fileName with one more reference on it, or null.
    virtual void* LoadLibraryExW(const char16_t* fileName, void* hFile, std::uint32_t flags) = 0;
    /// Writes the module's full path (at most size units, zero included, cut short when longer);
    /// returns the units written without the zero (size when cut short), 0 on failure.
    virtual std::uint32_t GetModuleFileNameW(void* module, char16_t* buffer, std::uint32_t size) = 0;
    /// Gives back the reference taken by LoadLibraryExW.
    virtual bool FreeLibrary(void* module) = 0;
};

} // namespace AssemblyResolver
