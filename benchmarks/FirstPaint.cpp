// The first dialog of a process as the demo shows it, for bench-paint: from the staged WinForms
// layout, "control" makes a CameraControlDlg, connects the first simulated camera and shows it
// modally; "selection" shows a CameraSelectionDlg modally. bench-paint watches the screen and
// ends the process once the dialog's pixels have settled.
//
// With "warm" after the dialog's name, the program calls Corvane2::PrepareDialogs() first, waits
// 500 ms (an application's own start-up) and prints "request" just before it asks for the dialog.
//
// Built twice. The split build (CORVANE2_FIRST_PAINT_SPLIT) also prints the moments on the way
// ("<moment> <CLOCK_MONOTONIC ns>", just before the modal call): the runtime's start (standing in
// front of mono_jit_init_version, which this program exports so the library binds to it), and
// through a runtime profiler the GUI companion's load, WinForms' load, and WinForms ready on the
// companion's UI thread (its message loop's ApplicationContext class loaded: the first thing
// Application.Run needs once the UI thread's marshalling control exists). Class loads, unlike JIT
// events, happen alike with and without ahead-of-time compiled code.
#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/PrepareDialogs.h>
#include <Corvane2Camera/Cameras.h>

#include <time.h>

#include <cstdio>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

namespace {

long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

#if defined(CORVANE2_FIRST_PAINT_SPLIT)
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/profiler.h>

#include <dlfcn.h>

#include <atomic>

struct _MonoProfiler {
    int unused;
};

namespace {

enum Moment { Main, RuntimeBegin, RuntimeEnd, CompanionLoaded, WinFormsLoaded, WinFormsReady, MomentCount };
const char* const kMomentNames[MomentCount] = {
    "main", "runtime_begin", "runtime_end", "companion_loaded", "winforms_loaded", "winforms_ready"};
std::atomic<long long> g_moments[MomentCount];

void Mark(Moment m)
{
    long long expected = 0;
    g_moments[m].compare_exchange_strong(expected, Now());
}

_MonoProfiler g_profiler;

void OnAssemblyLoaded(MonoProfiler*, MonoAssembly* assembly)
{
    const char* name = mono_assembly_name_get_name(mono_assembly_get_name(assembly));
    if (std::strcmp(name, "Corv2CameraControl_v140") == 0) {
        Mark(CompanionLoaded);
    } else if (std::strcmp(name, "System.Windows.Forms") == 0) {
        Mark(WinFormsLoaded);
    }
}

void OnClassLoaded(MonoProfiler*, MonoClass* klass)
{
    if (std::strcmp(mono_class_get_name(klass), "ApplicationContext") == 0 &&
        std::strcmp(mono_class_get_namespace(klass), "System.Windows.Forms") == 0) {
        Mark(WinFormsReady);
    }
}

void PrintMoments()
{
    for (int m = 0; m < MomentCount; ++m) {
        std::printf("%s %lld\n", kMomentNames[m], g_moments[m].load());
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) MonoDomain* mono_jit_init_version(const char* name,
                                                                                    const char* version)
{
    Mark(RuntimeBegin);
    MonoProfilerHandle handle = mono_profiler_create(&g_profiler);
    mono_profiler_set_assembly_loaded_callback(handle, &OnAssemblyLoaded);
    mono_profiler_set_class_loaded_callback(handle, &OnClassLoaded);
    static const auto real =
        reinterpret_cast<MonoDomain* (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "mono_jit_init_version"));
    MonoDomain* domain = real(name, version);
    Mark(RuntimeEnd);
    return domain;
}
#else
namespace {
void Mark(int) {}
void PrintMoments() {}
constexpr int Main = 0;
} // namespace
#endif

namespace {

void Moment(const char* name)
{
    std::printf("%s %lld\n", name, Now());
}

} // namespace

int main(int argc, char** argv)
{
    Mark(Main);
    const bool warm = argc == 3 && std::strcmp(argv[2], "warm") == 0;
    const bool control = (argc == 2 || warm) && std::strcmp(argv[1], "control") == 0;
    const bool selection = (argc == 2 || warm) && std::strcmp(argv[1], "selection") == 0;
    if (!control && !selection) {
        std::fprintf(stderr, "usage: %s control|selection [warm]\n", argv[0]);
        return 2;
    }
    if (warm) {
        Corvane2::PrepareDialogs();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Moment("request");
    }
    try {
        // The selection dialog lists the simulated cameras, as the GTK reference shows them.
        Corvane2Camera::ListSimulatedCameras();
        if (control) {
            Corvane2::CameraControlDlg dialog;
            Moment("ready");
            dialog.SetTitle("Corvane2 demo - camera control");
            dialog.Connect(Corvane2Camera::SimulatedCamera(0));
            Moment("connected");
            PrintMoments();
            Moment("show");
            std::fflush(stdout);
            dialog.ShowModal();
        } else {
            Corvane2::CameraSelectionDlg dialog;
            Moment("ready");
            dialog.SetTitle("Corvane2 demo - select cameras");
            PrintMoments();
            Moment("show");
            std::fflush(stdout);
            bool ok = false;
            Corvane2::ZVTGuid chosen[16];
            unsigned int count = 16;
            dialog.ShowModal(&ok, chosen, &count);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "first paint failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
