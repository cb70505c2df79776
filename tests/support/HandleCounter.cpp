// Stands in front of the runtime's two exported handle functions (the program exports its own
// definitions, to which the dynamic linker binds the library's calls) and forwards to the real
// ones. The runtime underneath is untouched; the count makes a leaked handle visible, and the
// latest handles let a test or benchmark reach the very object the library holds.
#include "HandleCounter.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
std::atomic<long> g_live{0};
std::mutex g_recentMutex;
std::vector<std::uint32_t> g_recent; // the latest handles taken, oldest first

template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) std::uint32_t mono_gchandle_new(MonoObject* object, mono_bool pinned)
{
    using Fn = std::uint32_t (*)(MonoObject*, mono_bool);
    static const Fn real = Real<Fn>("mono_gchandle_new");
    const std::uint32_t handle = real(object, pinned);
    if (handle != 0) {
        ++g_live;
        std::lock_guard lock(g_recentMutex);
        if (g_recent.size() > 64) {
            g_recent.erase(g_recent.begin(), g_recent.end() - 32);
        }
        g_recent.push_back(handle);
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

std::uint32_t LastHandleOf(const char* className)
{
    std::lock_guard lock(g_recentMutex);
    for (auto it = g_recent.rbegin(); it != g_recent.rend(); ++it) {
        MonoObject* target = mono_gchandle_get_target(*it);
        if (target != nullptr && std::string(mono_class_get_name(mono_object_get_class(target))) == className) {
            return *it;
        }
    }
    throw std::runtime_error(std::string("no handle to a ") + className);
}

} // namespace HandleCounter
