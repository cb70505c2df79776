// The runtime's headers and the IL half's image, for the runtime layer's own sources
// (Managed.cpp, ManagedStartup.cpp): nothing outside src/runtime/ includes this.
#pragma once

#include "runtime/Managed.h"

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

namespace Corvane2_Runtime::detail {

/// The IL half's image, loaded by EnterRuntime; valid for the life of the process.
MonoImage* ILHalfImage();

inline MonoObject* ToMono(Object* object) { return reinterpret_cast<MonoObject*>(object); }
inline Object* FromMono(MonoObject* object) { return reinterpret_cast<Object*>(object); }

} // namespace Corvane2_Runtime::detail
