// Counts the GC handles that the library takes and gives back, by standing in front of the
// runtime's two exported handle functions (this program exports its own definitions, which the
// dynamic linker then binds the library's calls to) and forwarding to the real ones. The runtime
// underneath is untouched; the count makes a leaked handle visible.
#include "HandleCounter.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

namespace {
std::atomic<long> g_live{0};

template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
struct _MonoObject;

__attribute__((visibility("default"))) std::uint32_t mono_gchandle_new(_MonoObject* object, std::int32_t pinned)
{
    using Fn = std::uint32_t (*)(_MonoObject*, std::int32_t);
    static const Fn real = Real<Fn>("mono_gchandle_new");
    const std::uint32_t handle = real(object, pinned);
    if (handle != 0) {
        ++g_live;
    }
    return handle;
}

__attribute__((visibility("default"))) void mono_gchandle_free(std::uint32_t handle)
{
    using Fn = void (*)(std::uint32_t);
    static const Fn real = Real<Fn>("mono_gchandle_free");
    if (handle != 0) {
        --g_live;
    }
    real(handle);
}
}

namespace HandleCounter {
long Live() { return g_live.load(); }
} // namespace HandleCounter
