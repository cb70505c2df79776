// The native half of the IL half's handler (AssemblyResolver.cs): subscribing it, and the
// internal call FindCandidatePath behind which it makes its decision.
#include "resolver/AssemblyResolver.h"

#include "resolver/ModuleFunctions.h"
#include "resolver/ResolveDecision.h"
#include "runtime/Managed.h"
#include "text/Utf16.h"

#include <cstdint>
#include <exception>
#include <new>
#include <utility>

namespace AssemblyResolver {
namespace {

// What the internal call answers; AssemblyResolver.cs reads the same values.
enum ResolveOutcome : std::int32_t { kNoAnswer = 0, kAnswer = 1, kOutOfMemory = 2, kFailure = 3 };

// The candidate path (or a failure's message) handed to the handler, which copies it into a
// runtime string at once; per thread, since handlers run on whichever thread's load failed.
thread_local std::u16string t_resolveText;

// The internal call AssemblyResolver.FindCandidatePath: the decision, made in C++.
//
// The runtime runs internal calls that an embedder registers in GC-safe mode, so nothing here may
// allocate through the C API or make a managed object: a collection started from here aborts the
// process. The answer goes back as UTF-16 text in native memory, and the handler makes the string.
// A C++ exception must not unwind into managed frames either: every failure becomes an outcome
// that the handler turns into a managed exception.
std::int32_t FindCandidatePathCall(Corvane2_Runtime::Object* requestedName, const char16_t** text)
{
    *text = nullptr;
    try {
        // Read in place: the handler's frame holds the string, and the collector pins what stacks
        // hold.
        std::optional<std::u16string> candidate = AssemblyResolver::ResolveFailed(
            Corvane2_Runtime::StringUnits(requestedName), Corvane2_Runtime::ILHalfReferenceNames());
        if (!candidate) {
            return kNoAnswer;
        }
        t_resolveText = std::move(*candidate);
        *text = t_resolveText.c_str();
        return kAnswer;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const std::exception& error) {
        try {
            t_resolveText = Corvane2_Text::Utf8ToUtf16(error.what());
            *text = t_resolveText.c_str();
        } catch (...) {
            return kOutOfMemory;
        }
        return kFailure;
    } catch (...) {
        return kFailure;
    }
}

} // namespace

AssemblyResolver::AssemblyResolver()
{
    // Registered before the first subscription, so before any handler can run.
    static const bool registered = [] {
        Corvane2_Runtime::RegisterInternalCall("AssemblyResolver.AssemblyResolver::FindCandidatePath",
                                               reinterpret_cast<const void*>(&FindCandidatePathCall));
        return true;
    }();
    static_cast<void>(registered);
    static const Corvane2_Runtime::Thunk<void()> subscribe{"AssemblyResolver.AssemblyResolver", "Subscribe"};
    subscribe();
}

std::optional<std::u16string> AssemblyResolver::ResolveFailed(
    std::u16string_view requestedName, std::span<const std::u16string_view> referenceNames)
{
    Corvane2_Platform::SystemModuleFunctions modules;
    return FindCandidatePath(requestedName, referenceNames, modules);
}

} // namespace AssemblyResolver
