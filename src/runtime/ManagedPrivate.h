// The runtime's headers and the IL half's image, for the runtime layer's own sources
// (Managed.cpp, ManagedStartup.cpp, AheadOfTimeImages.cpp): nothing outside src/runtime/
// includes this.
#pragma once

#include "runtime/Managed.h"

#include <Corvane2/ManagedException.h>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <string>
#include <utility>

namespace Corvane2_Runtime::detail {

/// The IL half's image, loaded by EnterRuntime; valid for the life of the process.
MonoImage* ILHalfImage();

/// Offers the runtime the ahead-of-time compiled images that corvane2gui-aot left in the
/// library's folder, if they were made by this very runtime build (AheadOfTimeImages.cpp). Only
/// before the library starts the runtime itself.
void RegisterAheadOfTimeImages();

inline MonoObject* ToMono(Object* object) { return reinterpret_cast<MonoObject*>(object); }
inline Object* FromMono(MonoObject* object) { return reinterpret_cast<Object*>(object); }

} // namespace Corvane2_Runtime::detail

namespace Corvane2_Runtime {

/// The library's one way to make a Corvane2::ManagedException: Steal adopts a strong GC handle
/// that the library took for the exception object (the handle's owner is then the exception and
/// its copies, as with pybind11's reinterpret_steal), so nothing outside can hand one in.
struct ExceptionAdoption {
    static Corvane2::ManagedException Steal(Handle exceptionHandle, std::string typeName,
                                            std::string message)
    {
        return Corvane2::ManagedException(exceptionHandle, std::move(typeName), std::move(message));
    }
};

} // namespace Corvane2_Runtime
