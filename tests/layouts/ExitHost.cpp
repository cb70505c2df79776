// A native host that loads the library at run time (dlopen) and ends the process while, or after,
// the runtime still asks the library's resolver:
//   at-exit <library>  registers an exit handler, then loads the library and builds a dialog; the
//                      handler (the last to run, having been registered before the library was
//                      loaded) makes a failed assembly load
//   race <library>     registers an exit handler that waits a little for the other threads, loads
//                      the library, builds a dialog, starts threads that make failed assembly
//                      loads without pause, and calls exit() from the main thread
// Prints what it did; any crash report in its output is a failure.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dlfcn.h>

namespace {

constexpr int kLoadingThreads = 4;

bool InvokeFailedLoad(MonoMethod* fromAnsi, MonoMethod* load)
{
    const char* text = "Corvane2NotInstalled_v140";
    void* textArgs[] = {&text};
    MonoObject* exception = nullptr;
    MonoObject* name = mono_runtime_invoke(fromAnsi, nullptr, textArgs, &exception);
    if (exception != nullptr || name == nullptr) {
        return false;
    }
    void* loadArgs[] = {name};
    MonoObject* loaded = mono_runtime_invoke(load, nullptr, loadArgs, &exception);
    return loaded == nullptr && exception != nullptr;
}

// A failed load through the managed Assembly.Load(string), as an application would make it; the
// runtime raises AssemblyResolve for it, which reaches the library's handler. True when it failed
// as expected (FileNotFoundException reported through the invoke).
bool FailedLoad()
{
    static thread_local MonoMethod* t_fromAnsi = nullptr;
    static thread_local MonoMethod* t_load = nullptr;
    if (t_load != nullptr) {
        return InvokeFailedLoad(t_fromAnsi, t_load);
    }
    MonoClass* marshal = mono_class_from_name(mono_get_corlib(), "System.Runtime.InteropServices", "Marshal");
    MonoMethod* fromAnsi = mono_class_get_method_from_name(marshal, "PtrToStringAnsi", 1);
    MonoClass* assemblyClass = mono_class_from_name(mono_get_corlib(), "System.Reflection", "Assembly");
    MonoMethod* load = nullptr;
    void* iterator = nullptr;
    // Assembly.Load(string): the one-parameter overload taking a string.
    while (MonoMethod* method = mono_class_get_methods(assemblyClass, &iterator)) {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (std::strcmp(mono_method_get_name(method), "Load") == 0 && mono_signature_get_param_count(signature) == 1) {
            void* params = nullptr;
            MonoType* parameter = mono_signature_get_params(signature, &params);
            if (mono_type_get_type(parameter) == MONO_TYPE_STRING) {
                load = method;
                break;
            }
        }
    }
    if (fromAnsi == nullptr || load == nullptr) {
        return false;
    }
    t_fromAnsi = fromAnsi;
    t_load = load;
    return InvokeFailedLoad(fromAnsi, load);
}

void AttachThisThread()
{
    if (mono_domain_get() == nullptr) {
        mono_thread_attach(mono_get_root_domain());
    }
}

std::atomic<int> loads{0};

// An exit handler that lets the loading threads go on for a while, as a host that gives its
// workers time to finish: registered before the library was loaded, it runs after everything
// the library could have registered.
void WaitForMoreLoads()
{
    const int start = loads.load();
    for (int i = 0; i < 2000 && loads.load() < start + 50; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void LateFailedLoad()
{
    std::printf("exit handler: %s\n", FailedLoad() ? "load failed cleanly" : "unexpected outcome");
    std::fflush(stdout);
}

// Loads the library and builds (and destroys) one control dialog through its exported members.
bool LoadAndUse(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::printf("dlopen: %s\n", dlerror());
        return false;
    }
    using Member = void (*)(void*);
    auto construct = reinterpret_cast<Member>(dlsym(handle, "_ZN8Corvane216CameraControlDlgC1Ev"));
    auto destroy = reinterpret_cast<Member>(dlsym(handle, "_ZN8Corvane216CameraControlDlgD1Ev"));
    if (construct == nullptr || destroy == nullptr) {
        std::printf("dlsym: members not found\n");
        return false;
    }
    alignas(void*) unsigned char dialog[sizeof(void*)];
    construct(dialog);
    destroy(dialog);
    std::printf("dialog: ok\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s at-exit|race <library>\n", argv[0]);
        return 2;
    }
    const char* mode = argv[1];
    if (std::strcmp(mode, "at-exit") == 0) {
        std::atexit(LateFailedLoad);
        if (!LoadAndUse(argv[2])) {
            return 1;
        }
        AttachThisThread();
        std::printf("before exit: %s\n", FailedLoad() ? "load failed cleanly" : "unexpected outcome");
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(mode, "race") == 0) {
        std::atexit(WaitForMoreLoads);
        if (!LoadAndUse(argv[2])) {
            return 1;
        }
        for (int i = 0; i < kLoadingThreads; ++i) {
            std::thread([] {
                AttachThisThread();
                for (;;) {
                    FailedLoad();
                    ++loads;
                }
            }).detach();
        }
        while (loads.load() < 20) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::printf("exiting after %d loads\n", loads.load());
        std::fflush(stdout);
        std::exit(0);
    }
    return 2;
}
