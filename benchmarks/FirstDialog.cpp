// The first dialog of a process: constructs one CameraControlDlg from the staged probe layout and
// prints the moment it was constructed ("ready <CLOCK_MONOTONIC ns>") for bench-launch, which
// started the process and knows when.
//
// Built twice. The split build (CORVANE2_FIRST_DIALOG_SPLIT) also prints the moments between,
// seen by standing in front of the runtime's start-up and image functions (this program exports
// its own definitions, which the dynamic linker binds the library's calls to) and through a
// runtime profiler: only there, so that the timed build runs exactly what an application runs.
#include <Corvane2/CameraControlDlg.h>

#include <time.h>

#include <cstdio>
#include <exception>

namespace {

long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

#if defined(CORVANE2_FIRST_DIALOG_SPLIT)
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/profiler.h>

#include <dlfcn.h>

#include <cstring>

struct _MonoProfiler {
    int unused;
};

namespace {

// Moments, each taken once (the first time), printed after the dialog is made.
enum Moment { Main, RuntimeBegin, RuntimeEnd, ILHalfBegin, ILHalfEnd, DialogCallSite, ResolverAsked,
              GuiCompanionLoaded, CameraCompanionLoaded, MomentCount };
const char* const kMomentNames[MomentCount] = {
    "main", "runtime_begin", "runtime_end", "il_half_begin", "il_half_end", "dialog_call_site",
    "resolver_asked", "gui_companion_loaded", "camera_companion_loaded"};
long long g_moments[MomentCount];

void Mark(Moment m)
{
    if (g_moments[m] == 0) {
        g_moments[m] = Now();
    }
}

template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

_MonoProfiler g_profiler;

void OnJitBegin(MonoProfiler*, MonoMethod* method)
{
    const char* name = mono_method_get_name(method);
    if (std::strcmp(name, "NewCameraControlDialog") == 0) {
        Mark(DialogCallSite);
    } else if (std::strcmp(name, "OnResolveFailed") == 0) {
        Mark(ResolverAsked);
    }
}

void OnAssemblyLoaded(MonoProfiler*, MonoAssembly* assembly)
{
    const char* name = mono_assembly_name_get_name(mono_assembly_get_name(assembly));
    if (std::strcmp(name, "Corv2CameraControl_v140") == 0) {
        Mark(GuiCompanionLoaded);
    } else if (std::strcmp(name, "Corvane2Managed_v140") == 0) {
        Mark(CameraCompanionLoaded);
    }
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) void mono_config_parse(const char* filename)
{
    Mark(RuntimeBegin);
    static const auto real = Real<void (*)(const char*)>("mono_config_parse");
    real(filename);
}

__attribute__((visibility("default"))) MonoDomain* mono_jit_init_version(const char* name, const char* version)
{
    Mark(RuntimeBegin);
    // Before the runtime starts: the earliest a profiler can be installed.
    MonoProfilerHandle handle = mono_profiler_create(&g_profiler);
    mono_profiler_set_jit_begin_callback(handle, &OnJitBegin);
    mono_profiler_set_assembly_loaded_callback(handle, &OnAssemblyLoaded);
    static const auto real = Real<MonoDomain* (*)(const char*, const char*)>("mono_jit_init_version");
    MonoDomain* domain = real(name, version);
    Mark(RuntimeEnd);
    return domain;
}

__attribute__((visibility("default"))) MonoImage* mono_image_open_from_data_with_name(
    char* data, uint32_t length, mono_bool needCopy, MonoImageOpenStatus* status, mono_bool refOnly, const char* name)
{
    Mark(ILHalfBegin);
    static const auto real = Real<MonoImage* (*)(char*, uint32_t, mono_bool, MonoImageOpenStatus*, mono_bool, const char*)>(
        "mono_image_open_from_data_with_name");
    return real(data, length, needCopy, status, refOnly, name);
}

__attribute__((visibility("default"))) MonoAssembly* mono_assembly_load_from_full(
    MonoImage* image, const char* name, MonoImageOpenStatus* status, mono_bool refOnly)
{
    static const auto real = Real<MonoAssembly* (*)(MonoImage*, const char*, MonoImageOpenStatus*, mono_bool)>(
        "mono_assembly_load_from_full");
    MonoAssembly* assembly = real(image, name, status, refOnly);
    Mark(ILHalfEnd);
    return assembly;
}
}
#endif

int main()
{
#if defined(CORVANE2_FIRST_DIALOG_SPLIT)
    Mark(Main);
#endif
    try {
        Corvane2::CameraControlDlg dialog;
        const long long ready = Now();
#if defined(CORVANE2_FIRST_DIALOG_SPLIT)
        for (int m = 0; m < MomentCount; ++m) {
            std::printf("%s %lld\n", kMomentNames[m], g_moments[m]);
        }
#endif
        std::printf("ready %lld\n", ready);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "first dialog failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
