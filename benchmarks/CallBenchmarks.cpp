// One forwarded call through the library, beside the runtime's own ways of making the same call
// on the same managed object: a cached unmanaged thunk of the companion's method (target read
// from the handle per call, as the library must), mono_runtime_invoke, and a managed loop.
#include "BenchRuntime.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>
#include <ProbeJournal.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

// Exported by the runtime, not declared in its installed headers.
extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);

namespace {

constexpr char kGui[] = "Corv2CameraControl_v140";
constexpr char kCameraApi[] = "Corvane2Managed_v140";
constexpr char kDialogClass[] = "Corvane2Managed.Gui.CameraControlDialog";

// One dialog for every call benchmark, with the handle the library keeps for it.
struct ControlDialog {
    std::unique_ptr<Corvane2::CameraControlDlg> dialog;
    std::uint32_t handle = 0;

    static ControlDialog& Get()
    {
        static ControlDialog d = [] {
            Bench::Ready();
            ProbeJournal::Clear();
            ProbeJournal::SetRecording(false);
            ControlDialog made;
            made.dialog = std::make_unique<Corvane2::CameraControlDlg>();
            made.handle = Bench::LastHandleOf("CameraControlDialog");
            made.dialog->Show(); // IsVisible answers true: the path that returns a value
            return made;
        }();
        return d;
    }
};

// --- IsVisible -----------------------------------------------------------------------------

void BM_IsVisible_Library(benchmark::State& state)
{
    Corvane2::CameraControlDlg& dialog = *ControlDialog::Get().dialog;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dialog.IsVisible());
    }
}

void BM_IsVisible_Thunk(benchmark::State& state)
{
    const std::uint32_t handle = ControlDialog::Get().handle;
    using Fn = mono_bool (*)(MonoObject*, MonoObject**);
    const auto isVisible = reinterpret_cast<Fn>(Bench::ThunkOf(Bench::CompanionMethod(kGui, kDialogClass, "IsVisible", 0)));
    for (auto _ : state) {
        MonoObject* exception = nullptr;
        const mono_bool visible = isVisible(Bench::Target(handle), &exception);
        if (exception != nullptr) {
            state.SkipWithError("IsVisible threw");
        }
        benchmark::DoNotOptimize(visible);
    }
}

void BM_IsVisible_RuntimeInvoke(benchmark::State& state)
{
    const std::uint32_t handle = ControlDialog::Get().handle;
    MonoMethod* isVisible = Bench::CompanionMethod(kGui, kDialogClass, "IsVisible", 0);
    for (auto _ : state) {
        MonoObject* exception = nullptr;
        MonoObject* boxed = mono_runtime_invoke(isVisible, Bench::Target(handle), nullptr, &exception);
        if (exception != nullptr) {
            state.SkipWithError("IsVisible threw");
        }
        benchmark::DoNotOptimize(*static_cast<mono_bool*>(mono_object_unbox(boxed)));
    }
}

// Not a way the library can take today, for comparison: the same thunk on an object pinned
// by a second, pinned handle, whose address is therefore read once instead of on every call.
void BM_IsVisible_PinnedThunk(benchmark::State& state)
{
    const std::uint32_t handle = ControlDialog::Get().handle;
    using Fn = mono_bool (*)(MonoObject*, MonoObject**);
    const auto isVisible = reinterpret_cast<Fn>(Bench::ThunkOf(Bench::CompanionMethod(kGui, kDialogClass, "IsVisible", 0)));
    const std::uint32_t pinned = mono_gchandle_new(Bench::Target(handle), /*pinned=*/true);
    MonoObject* const dialog = Bench::Target(pinned);
    for (auto _ : state) {
        MonoObject* exception = nullptr;
        const mono_bool visible = isVisible(dialog, &exception);
        if (exception != nullptr) {
            state.SkipWithError("IsVisible threw");
        }
        benchmark::DoNotOptimize(visible);
    }
    mono_gchandle_free(pinned);
}

void BM_IsVisible_ManagedLoop(benchmark::State& state)
{
    const std::uint32_t handle = ControlDialog::Get().handle;
    constexpr int kCalls = 10000;
    double total = 0;
    for (auto _ : state) {
        int count = kCalls;
        void* args[] = {Bench::Target(handle), &count};
        total += Bench::InvokeSupportDouble("IsVisibleLoop", 2, args);
    }
    state.counters["ns_per_op"] = total / static_cast<double>(state.iterations());
}

// --- SetTitle, 32 characters -----------------------------------------------------------------

constexpr char kTitle32[] = "Camera 0123456789 ABCDEFGHIJKLMN";
static_assert(sizeof kTitle32 == 33);

void BM_SetTitle32_Library(benchmark::State& state)
{
    Corvane2::CameraControlDlg& dialog = *ControlDialog::Get().dialog;
    for (auto _ : state) {
        dialog.SetTitle(kTitle32);
    }
}

// The floor: a new runtime string from the 16-bit units, made by the C API inside a GC-unsafe
// region (outside one, an allocation that starts a collection aborts a thread attached in GC-safe
// mode under the default suspend mode), and the companion's SetTitle.
void BM_SetTitle32_Thunk(benchmark::State& state)
{
    const std::uint32_t handle = ControlDialog::Get().handle;
    using Fn = void (*)(MonoObject*, MonoString*, MonoObject**);
    const auto setTitle = reinterpret_cast<Fn>(Bench::ThunkOf(Bench::CompanionMethod(kGui, kDialogClass, "SetTitle", 1)));
    std::u16string units(kTitle32, kTitle32 + 32);
    for (auto _ : state) {
        void* stackData = nullptr;
        void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
        MonoString* title = mono_string_from_utf16(reinterpret_cast<mono_unichar2*>(units.data()));
        mono_threads_exit_gc_unsafe_region(cookie, &stackData);
        MonoObject* exception = nullptr;
        setTitle(Bench::Target(handle), title, &exception);
        if (exception != nullptr) {
            state.SkipWithError("SetTitle threw");
        }
    }
}

// --- Connect, each camera kind ---------------------------------------------------------------

// A simulated camera of the kind (0: Camera, 1: GigECamera) and the view the library passes on.
struct SimulatedOfKind {
    Corvane2::CameraBase* camera = nullptr;
    void* view = nullptr;
};

SimulatedOfKind FindSimulated(int wantedKind)
{
    Corvane2Camera::ListSimulatedCameras();  // the list holds them on request only
    for (std::uint32_t i = 0; i < Corvane2Camera_Count(); ++i) {
        Corvane2Camera_Handle handle = nullptr;
        std::int32_t kind = -1;
        void* view = nullptr;
        if (Corvane2Camera_At(i, &handle) == 0 && Corvane2Camera_GetView(handle, &kind, &view) == 0 &&
            kind == wantedKind) {
            return {Corvane2Camera::SimulatedCamera(i), view};
        }
    }
    throw std::runtime_error("no simulated camera of kind " + std::to_string(wantedKind));
}

void BM_Connect_Library(benchmark::State& state)
{
    Corvane2::CameraControlDlg& dialog = *ControlDialog::Get().dialog;
    Corvane2::CameraBase* camera = FindSimulated(static_cast<int>(state.range(0))).camera;
    for (auto _ : state) {
        dialog.Connect(camera);
    }
}

// The floor: the managed camera made with the runtime's allocation (in a GC-unsafe region, as
// above) and the companion's own constructor, bound and connected, each through a cached thunk.
void BM_Connect_Thunk(benchmark::State& state)
{
    const std::uint32_t handle = ControlDialog::Get().handle;
    const bool gige = state.range(0) == 1;
    void* view = FindSimulated(static_cast<int>(state.range(0))).view;
    const char* cameraClass = gige ? "Corvane2Managed.ManagedGigECamera" : "Corvane2Managed.ManagedCamera";
    MonoClass* klass = Bench::CompanionClass(kCameraApi, cameraClass);
    using Ctor = void (*)(MonoObject*, MonoObject**);
    using SetCamera = void (*)(MonoObject*, void*, MonoObject**);
    using Connect = void (*)(MonoObject*, MonoObject*, MonoObject**);
    const auto ctor = reinterpret_cast<Ctor>(Bench::ThunkOf(Bench::CompanionMethod(kCameraApi, cameraClass, ".ctor", 0)));
    const auto setCamera = reinterpret_cast<SetCamera>(
        Bench::ThunkOf(Bench::CompanionMethod(kCameraApi, "Corvane2Managed.ManagedCameraBase", "SetCamera", 1)));
    const auto connect = reinterpret_cast<Connect>(Bench::ThunkOf(Bench::CompanionMethod(kGui, kDialogClass, "Connect", 1)));
    MonoDomain* domain = mono_domain_get();
    for (auto _ : state) {
        MonoObject* exception = nullptr;
        void* stackData = nullptr;
        void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
        MonoObject* camera = mono_object_new(domain, klass);
        mono_threads_exit_gc_unsafe_region(cookie, &stackData);
        ctor(camera, &exception);
        if (exception == nullptr) {
            setCamera(camera, view, &exception);
        }
        if (exception == nullptr) {
            connect(Bench::Target(handle), camera, &exception);
        }
        if (exception != nullptr) {
            state.SkipWithError("Connect threw");
        }
    }
}

} // namespace

BENCHMARK(BM_IsVisible_Library)->Name("calls/IsVisible/library");
BENCHMARK(BM_IsVisible_Thunk)->Name("calls/IsVisible/thunk");
BENCHMARK(BM_IsVisible_RuntimeInvoke)->Name("calls/IsVisible/runtime_invoke");
BENCHMARK(BM_IsVisible_PinnedThunk)->Name("calls/IsVisible/pinned_thunk");
BENCHMARK(BM_IsVisible_ManagedLoop)->Name("calls/IsVisible/managed_loop");
BENCHMARK(BM_SetTitle32_Library)->Name("calls/SetTitle32/library");
BENCHMARK(BM_SetTitle32_Thunk)->Name("calls/SetTitle32/thunk");
BENCHMARK(BM_Connect_Library)->Name("calls/Connect/library")->ArgName("kind")->Arg(0)->Arg(1);
BENCHMARK(BM_Connect_Thunk)->Name("calls/Connect/thunk")->ArgName("kind")->Arg(0)->Arg(1);
