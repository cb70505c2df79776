#include "BenchRuntime.h"

#include <Corvane2/CameraControlDlg.h>

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

// Stands in front of the runtime's exported mono_gchandle_new (this program exports its own
// definition, to which the dynamic linker binds the library's calls) and remembers the handles
// taken, so that a benchmark can reach the very object the library holds. Only construction
// paths take handles; the calls being measured do not pass here.
namespace {
std::mutex g_handlesMutex;
std::vector<std::uint32_t> g_handles;
} // namespace

extern "C" __attribute__((visibility("default"))) std::uint32_t mono_gchandle_new(MonoObject* object,
                                                                                  mono_bool pinned)
{
    using Fn = std::uint32_t (*)(MonoObject*, mono_bool);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "mono_gchandle_new"));
    const std::uint32_t handle = real(object, pinned);
    std::lock_guard lock(g_handlesMutex);
    if (g_handles.size() > 64) {
        g_handles.erase(g_handles.begin(), g_handles.end() - 32);
    }
    g_handles.push_back(handle);
    return handle;
}

namespace Bench {
namespace {

MonoClass* g_support = nullptr;

struct FoundImage {
    const char* name;
    MonoImage* image;
};

void MatchAssembly(void* assembly, void* data)
{
    auto* found = static_cast<FoundImage*>(data);
    MonoAssemblyName* name = mono_assembly_get_name(static_cast<MonoAssembly*>(assembly));
    if (found->image == nullptr && std::string(mono_assembly_name_get_name(name)) == found->name) {
        found->image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    }
}

MonoImage* LoadedImage(const char* assembly)
{
    FoundImage found{assembly, nullptr};
    mono_assembly_foreach(&MatchAssembly, &found);
    if (found.image == nullptr) {
        throw std::runtime_error(std::string("assembly not loaded: ") + assembly);
    }
    return found.image;
}

} // namespace

void Ready()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (mono_get_root_domain() == nullptr) {
            Corvane2::CameraControlDlg starter; // the library starts the runtime
        }
        if (mono_domain_get() == nullptr) {
            mono_jit_thread_attach(mono_get_root_domain());
        }
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), CORVANE2_BENCH_SUPPORT_ASSEMBLY);
        if (assembly == nullptr) {
            throw std::runtime_error("cannot load " CORVANE2_BENCH_SUPPORT_ASSEMBLY);
        }
        g_support = mono_class_from_name(mono_assembly_get_image(assembly), "Corvane2Benchmarks", "BenchSupport");
        if (g_support == nullptr) {
            throw std::runtime_error("no class Corvane2Benchmarks.BenchSupport");
        }
    });
}

std::uint32_t LastHandleOf(const char* className)
{
    std::lock_guard lock(g_handlesMutex);
    for (auto it = g_handles.rbegin(); it != g_handles.rend(); ++it) {
        MonoObject* target = mono_gchandle_get_target(*it);
        if (target != nullptr && std::string(mono_class_get_name(mono_object_get_class(target))) == className) {
            return *it;
        }
    }
    throw std::runtime_error(std::string("no handle to a ") + className);
}

MonoClass* CompanionClass(const char* assembly, const char* className)
{
    const std::string qualified = className;
    const auto dot = qualified.rfind('.');
    MonoClass* klass = mono_class_from_name(LoadedImage(assembly), qualified.substr(0, dot).c_str(),
                                            qualified.substr(dot + 1).c_str());
    if (klass == nullptr) {
        throw std::runtime_error("no class " + qualified);
    }
    return klass;
}

MonoMethod* CompanionMethod(const char* assembly, const char* className, const char* method,
                            int parameterCount)
{
    MonoMethod* found = mono_class_get_method_from_name(CompanionClass(assembly, className), method, parameterCount);
    if (found == nullptr) {
        throw std::runtime_error(std::string("no method ") + className + "." + method);
    }
    return found;
}

void* ThunkOf(MonoMethod* method)
{
    void* thunk = mono_method_get_unmanaged_thunk(method);
    if (thunk == nullptr) {
        throw std::runtime_error("no thunk");
    }
    return thunk;
}

MonoObject* InvokeSupport(const char* name, int parameterCount, void** args)
{
    Ready();
    MonoMethod* method = mono_class_get_method_from_name(g_support, name, parameterCount);
    if (method == nullptr) {
        throw std::runtime_error(std::string("BenchSupport has no method ") + name);
    }
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    if (exception != nullptr) {
        throw std::runtime_error(std::string("BenchSupport.") + name + " threw");
    }
    return result;
}

double InvokeSupportDouble(const char* name, int parameterCount, void** args)
{
    return *static_cast<double*>(mono_object_unbox(InvokeSupport(name, parameterCount, args)));
}

MonoString* Text(const char* text)
{
    return mono_string_new(mono_domain_get(), text);
}

long long ManagedHeapBytes()
{
    return *static_cast<long long*>(mono_object_unbox(InvokeSupport("HeapBytes", 0, nullptr)));
}

long long ResidentBytes()
{
    long long pages = 0;
    long long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

long long NativeHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

} // namespace Bench
