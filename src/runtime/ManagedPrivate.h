// The runtime's headers, the IL half's image, and the thread and domain state of the runtime
// layer, for its own sources (Managed.cpp, ManagedStartup.cpp, AheadOfTimeImages.cpp): nothing
// outside src/runtime/ includes this.
#pragma once

#include "runtime/Managed.h"

#include <Corvane2/ManagedException.h>
#include <Corvane2/RuntimeError.h>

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

// Checked on every call in, so read with a plain thread-pointer load rather than through
// __tls_get_addr: the runtime library that this library needs uses static TLS already, so this
// adds no new condition for loading the library.
extern constinit thread_local bool t_entered __attribute__((tls_model("initial-exec")));
/// EnterRuntime's work when the calling thread is not ready yet.
void EnterRuntimeSlow();

/// The root domain, set once the runtime is joined or started.
extern MonoDomain* g_rootDomain;

/// The root domain is current for the scope's life; the caller's own domain comes back after it.
/// The library's managed half lives in the root domain whatever domain a caller is in: the IL
/// half is loaded there, its thunks are compiled and run there and the companions and dialogs
/// live there, so nothing of it goes away when a child domain is unloaded. (A thunk runs in the
/// domain current on the thread, not in the one it was compiled in.) Only a managed host's child
/// domain ever makes a switch: otherwise this costs one call into the runtime.
class RootDomainScope {
public:
    RootDomainScope() noexcept : m_caller(mono_domain_get())
    {
        if (m_caller == g_rootDomain || m_caller == nullptr) {
            m_caller = nullptr;
        } else {
            mono_domain_set(g_rootDomain, /*force=*/false);
        }
    }
    ~RootDomainScope()
    {
        if (m_caller != nullptr) {
            mono_domain_set(m_caller, /*force=*/true);
        }
    }
    RootDomainScope(const RootDomainScope&) = delete;
    RootDomainScope& operator=(const RootDomainScope&) = delete;

    /// The caller's domain when the scope switched, or null; the scope then restores nothing.
    MonoDomain* Release() noexcept
    {
        MonoDomain* caller = m_caller;
        m_caller = nullptr;
        return caller;
    }

private:
    MonoDomain* m_caller;
};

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
