// What the benchmarks need of the managed runtime beside the library, on top of the shared test
// support (tests/support): the managed helpers of BenchSupport.cs and the process's memory
// figures. Raw MonoObject pointers live only on the stack, as in the library.
#pragma once

#include "HandleCounter.h"
#include "ManagedAccess.h"

#include <string>

namespace Bench {

using Corvane2Support::CompanionClass;
using Corvane2Support::CompanionMethod;
using Corvane2Support::Target;
using Corvane2Support::ThunkOf;
using HandleCounter::LastHandleOf;

/// Starts the runtime through the library if nothing did yet, attaches the calling thread and
/// loads the managed helpers. Call before anything else here.
void Ready();

/// Calls a static method of BenchSupport with mono_runtime_invoke; throws on a managed throw.
MonoObject* InvokeSupport(const char* method, int parameterCount, void** args);
double InvokeSupportDouble(const char* method, int parameterCount, void** args);

/// A runtime string from 8-bit ASCII text.
inline MonoString* Text(const char* text) { return Corvane2Support::NewString(text); }

/// Full collection (finalizers run), then bytes of the managed heap in use.
long long ManagedHeapBytes();
/// Resident set size of the process, in bytes.
long long ResidentBytes();
/// Bytes the native heap (malloc) hands out at the moment.
long long NativeHeapBytes();

} // namespace Bench
