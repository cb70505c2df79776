// Access to the managed runtime that the library started (or joined), shared by the tests and the
// benchmarks: the thread attach the library itself uses, the managed helpers of one helper
// assembly (called with mono_runtime_invoke, never through the library), runtime strings, and the
// classes of the loaded companions. Raw MonoObject pointers live only on the stack, as in the
// library.
#pragma once

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane2Support {

/// Makes sure the runtime runs (by constructing and destroying one CameraControlDlg when the
/// library has not started it yet; a construction that fails, as in a layout without the GUI
/// companion, leaves it running all the same) and attaches the calling thread as the library
/// does: with mono_jit_thread_attach, which leaves it GC-safe, and only when it is not attached
/// yet (attaching an attached thread can abort the process).
void AttachThread();

/// Loads the helper assembly at `path` (once per process) and attaches the calling thread.
/// The helper assembly holds Corvane2Support.DomainSupport (DomainSupport.cs).
void LoadHelpers(const char* path);

/// Calls the static method `method` of the helper class `className` ("Namespace.Class");
/// throws std::runtime_error when there is no such method or it throws.
MonoObject* InvokeHelper(const char* className, const char* method, int parameterCount, void** args);

/// Number of handlers subscribed to the current domain's AssemblyResolve event.
int ResolveSubscriptionCount();
/// Full collections with the finalizers run in between.
void FullCollection();

/// A runtime string holding `text` (UTF-8), made by managed code: allocating through the C API
/// from a thread in GC-safe mode aborts when the allocation starts a collection.
MonoString* NewString(const std::string& text);
/// A runtime string as UTF-8 ("<null>" for null).
std::string Utf8(MonoObject* string);
/// The elements of a string array as UTF-8.
std::vector<std::string> Utf8Strings(MonoObject* array);

/// The image of the loaded assembly with that simple name; throws when none is loaded.
MonoImage* LoadedImage(const char* simpleName);
/// A class ("Namespace.Class") of the loaded assembly `assembly`; throws if none.
MonoClass* CompanionClass(const char* assembly, const char* className);
/// A method of such a class; throws if none.
MonoMethod* CompanionMethod(const char* assembly, const char* className, const char* method,
                            int parameterCount);
/// The unmanaged thunk of a method; throws if none.
void* ThunkOf(MonoMethod* method);

/// The target of a GC handle.
inline MonoObject* Target(std::uint32_t handle) { return mono_gchandle_get_target(handle); }

} // namespace Corvane2Support
