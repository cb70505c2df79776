// What the benchmarks need of the managed runtime beside the library: the managed objects the
// library created (found through their GC handles), thunks and method look-ups on the companions'
// own classes, and the managed helpers of BenchSupport.cs. Raw MonoObject pointers live only on
// the stack, as in the library.
#pragma once

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

namespace Bench {

/// Starts the runtime through the library if nothing did yet (one CameraControlDlg, constructed
/// and destroyed), and loads the managed helpers. Call before anything else here.
void Ready();

/// The GC handle that the library took for the managed object of class `className` most
/// recently (seen by standing in front of mono_gchandle_new); throws when there is none.
std::uint32_t LastHandleOf(const char* className);

/// The target of a handle.
inline MonoObject* Target(std::uint32_t handle) { return mono_gchandle_get_target(handle); }

/// A method of a companion class ("Namespace.Class" in the assembly `assembly`); throws if none.
MonoMethod* CompanionMethod(const char* assembly, const char* className, const char* method,
                            int parameterCount);
MonoClass* CompanionClass(const char* assembly, const char* className);

/// The unmanaged thunk of a method; throws if none.
void* ThunkOf(MonoMethod* method);

/// Calls a static method of BenchSupport with mono_runtime_invoke; throws on a managed throw.
MonoObject* InvokeSupport(const char* method, int parameterCount, void** args);
double InvokeSupportDouble(const char* method, int parameterCount, void** args);

/// A runtime string from 8-bit ASCII text.
MonoString* Text(const char* text);

/// Full collection (finalizers run), then bytes of the managed heap in use.
long long ManagedHeapBytes();
/// Resident set size of the process, in bytes.
long long ResidentBytes();
/// Bytes the native heap (malloc) hands out at the moment.
long long NativeHeapBytes();

} // namespace Bench
