// The native half of the IL half's handler (AssemblyResolver.cs): subscribing it, and the
// internal call FindCandidatePath behind which it makes its decision.
#include "resolver/AssemblyResolver.h"

#include "platform/LibraryFolder.h"
#include "resolver/ResolveDecision.h"
#include "runtime/Managed.h"
#include "text/Utf16.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

namespace AssemblyResolver {
namespace {

// What the internal call answers; AssemblyResolver.cs reads the same values.
enum ResolveOutcome : std::int32_t { kNoAnswer = 0, kAnswer = 1, kOutOfMemory = 2, kFailure = 3 };

// Set once the internal calls are registered, just before the first subscription: before that
// the runtime cannot ask, and nothing is answered.
std::atomic<bool> g_registered{false};

// A text for the handler in native memory of its own (zero-terminated), which the handler gives
// back through ReleaseText once it has made its string: nothing is kept between calls, on any
// thread. Null when there is no memory for it.
const char16_t* NewText(std::u16string_view text) noexcept
{
    auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (copy != nullptr) {
        std::copy(text.begin(), text.end(), copy);
        copy[text.size()] = u'\0';
    }
    return copy;
}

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
        const std::optional<std::u16string> candidate = AssemblyResolver::ResolveFailed(
            Corvane2_Runtime::StringUnits(requestedName), Corvane2_Runtime::ILHalfReferenceNames());
        if (!candidate) {
            return kNoAnswer;
        }
        *text = NewText(*candidate);
        return *text != nullptr ? kAnswer : kOutOfMemory;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const std::exception& error) {
        try {
            *text = NewText(Corvane2_Text::Utf8ToUtf16(error.what()));
        } catch (...) {
            return kOutOfMemory;
        }
        return kFailure;
    } catch (...) {
        return kFailure;
    }
}

// The internal call AssemblyResolver.ReleaseText.
void ReleaseTextCall(const char16_t* text)
{
    std::free(const_cast<char16_t*>(text));
}

} // namespace

AssemblyResolver::AssemblyResolver()
{
    // Registered, and the library's folder looked up, before the first subscription, so before
    // any handler can run. The folder is that of the file the kernel has mapped for this
    // library, kept once found: later changes to links or the working directory move nothing.
    static const bool registered = [] {
        static_cast<void>(Corvane2_Platform::LibraryFolder());
        Corvane2_Runtime::RegisterInternalCall("AssemblyResolver.AssemblyResolver::FindCandidatePath",
                                               reinterpret_cast<const void*>(&FindCandidatePathCall));
        Corvane2_Runtime::RegisterInternalCall("AssemblyResolver.AssemblyResolver::ReleaseText",
                                               reinterpret_cast<const void*>(&ReleaseTextCall));
        g_registered.store(true, std::memory_order_release);
        return true;
    }();
    static_cast<void>(registered);
    static const Corvane2_Runtime::Thunk<void()> subscribe{"AssemblyResolver.AssemblyResolver", "Subscribe"};
    subscribe();
}

std::optional<std::u16string> AssemblyResolver::ResolveFailed(
    std::u16string_view requestedName, std::span<const std::u16string_view> referenceNames)
{
    if (!g_registered.load(std::memory_order_acquire)) {
        return std::nullopt; // no subscription yet, so not asked by the runtime
    }
    // The folder kept since it was first found; while none was found, looked up again.
    return FindCandidatePath(requestedName, referenceNames, Corvane2_Platform::LibraryFolder());
}

} // namespace AssemblyResolver
