// CameraSelectionDlg::ShowModal answering n identifiers, beside its parts: the probe's own two
// calls (ShowModal, GetSelectedCameraGuids) made through thunks on the same dialog object, and a
// memcpy of the bytes the library writes.
#include "BenchRuntime.h"

#include <Corvane2/CameraSelectionDlg.h>
#include <ProbeJournal.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times a dialog that answers with n identifiers, and the same work in pieces, so that the
// library's own share can be read from the difference. One dialog, made on first use, serves every
// benchmark that needs one; SelectionDialog::With sets its answer to the wanted size before the
// timed loop starts. The library benchmark goes through the C++ object, while ProbeCalls reaches
// the managed object behind it by handle. The memcpy benchmark uses neither and needs no runtime.
constexpr char kGui[] = "Corv2CameraControl_v140";
constexpr char kDialogClass[] = "Corvane2Managed.Gui.CameraSelectionDialog";

struct SelectionDialog {
    std::unique_ptr<Corvane2::CameraSelectionDlg> dialog;
    std::uint32_t handle = 0;
    std::size_t selected = 0;

    // The dialog, answering OK with `count` identifiers (the probe builds its array once per
    // selection, so only the first call after a change pays for it).
    static SelectionDialog& With(std::size_t count)
    {
        // The lambda runs on the first call only. Recording is off and the OK answer is set before
        // the dialog exists, and both stay that way for later sizes. Returning the struct moves
        // the unique_ptr, so the dialog itself keeps its address.
        static SelectionDialog d = [] {
            Bench::Ready();
            ProbeJournal::Clear();
            ProbeJournal::SetRecording(false);
            ProbeJournal::SetShowModalAnswer(true);
            SelectionDialog made;
            made.dialog = std::make_unique<Corvane2::CameraSelectionDlg>();
            made.handle = Bench::LastHandleOf("CameraSelectionDialog");
            return made;
        }();
        // Asking for the current size again changes nothing, so repeated runs of a benchmark reuse
        // the array. selected starts at 0, which means a first request for 0 identifiers would
        // install no selection.
        if (d.selected != count) {
            std::vector<ProbeJournal::Guid> guids(count);
            for (std::size_t i = 0; i < count; ++i) {
                const auto v = static_cast<std::uint32_t>(i);
                // The first word is the index, so no two identifiers are equal. The product wraps
                // at 32 bits: index 2 gives 2, 0x5A5A5A58, 0xFFFFFFFD and 1013904226.
                guids[i] = {v, v ^ 0x5A5A5A5Au, ~v, v * 2654435761u};
            }
            ProbeJournal::SetSelection(std::move(guids));
            d.selected = count;
            bool ok = false;
            unsigned int size = 0;
            d.dialog->ShowModal(&ok, nullptr, &size); // builds the probe's array
        }
        return d;
    }
};

void BM_Selection_Library(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    Corvane2::CameraSelectionDlg& dialog = *SelectionDialog::With(count).dialog;
    std::vector<Corvane2::ZVTGuid> guids(count);
    for (auto _ : state) {
        bool ok = false;
        // size goes in as the number of elements in the buffer and is checked as the number
        // answered, so it is set afresh on each pass.
        unsigned int size = static_cast<unsigned int>(count);
        dialog.ShowModal(&ok, guids.data(), &size);
        if (!ok || size != count) {
            state.SkipWithError("unexpected answer");
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * sizeof(Corvane2::ZVTGuid)));
}

// The probe's own two calls on the same object, through cached thunks: what any bridge pays.
struct ProbeCalls {
    using ShowModal = mono_bool (*)(MonoObject*, MonoObject**);
    using GetGuids = MonoObject* (*)(MonoObject*, MonoObject**);
    // Both thunks take the managed object first and report a managed exception through the last
    // parameter.
    ShowModal showModal;
    GetGuids getGuids;

    // The methods are looked up once here, and the benchmarks construct this object before their
    // loops, so the lookup is not timed.
    ProbeCalls()
        : showModal(reinterpret_cast<ShowModal>(
              Bench::ThunkOf(Bench::CompanionMethod(kGui, kDialogClass, "ShowModal", 0)))),
          getGuids(reinterpret_cast<GetGuids>(
              Bench::ThunkOf(Bench::CompanionMethod(kGui, kDialogClass, "GetSelectedCameraGuids", 0))))
    {
    }

    bool operator()(std::uint32_t handle) const
    {
        MonoObject* exception = nullptr;
        // The object is fetched from its handle again for each of the two calls, so a pass
        // includes two fetches.
        const bool ok = showModal(Bench::Target(handle), &exception) != 0;
        // After an exception or a refusal the identifiers are not requested; past this point
        // exception is still null and can be reused.
        if (exception != nullptr || !ok) {
            return false;
        }
        MonoObject* array = getGuids(Bench::Target(handle), &exception);
        // The array is only compared with null, never read, so no copying of identifiers is
        // counted here.
        benchmark::DoNotOptimize(array);
        return exception == nullptr && array != nullptr;
    }
};

void BM_Selection_ProbeCalls(benchmark::State& state)
{
    const std::uint32_t handle = SelectionDialog::With(static_cast<std::size_t>(state.range(0))).handle;
    const ProbeCalls calls;
    for (auto _ : state) {
        if (!calls(handle)) {
            state.SkipWithError("the probe did not answer");
        }
    }
}

void BM_Selection_Memcpy(benchmark::State& state)
{
    // The same number of bytes that BM_Selection_Library reports for this count, which makes the
    // two byte rates comparable.
    const auto bytes = static_cast<std::size_t>(state.range(0)) * sizeof(Corvane2::ZVTGuid);
    std::vector<unsigned char> from(bytes, 0x5A);
    std::vector<unsigned char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The reference of the whole call: the probe's calls and a memcpy of the same bytes.
void BM_Selection_ProbeCallsAndMemcpy(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::uint32_t handle = SelectionDialog::With(count).handle;
    const ProbeCalls calls;
    const auto bytes = count * sizeof(Corvane2::ZVTGuid);
    std::vector<unsigned char> from(bytes, 0x5A);
    std::vector<unsigned char> to(bytes);
    // Both steps share one loop, so the copy runs with the caches as the managed calls leave them,
    // which adding two separate timings would miss.
    for (auto _ : state) {
        if (!calls(handle)) {
            state.SkipWithError("the probe did not answer");
        }
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}

} // namespace

// Grouped by size so that the probe's array is built once per size.
BENCHMARK(BM_Selection_Library)->Name("selection/library")->ArgName("ids")->Arg(10);
BENCHMARK(BM_Selection_ProbeCalls)->Name("selection/probe_calls")->ArgName("ids")->Arg(10);
BENCHMARK(BM_Selection_ProbeCallsAndMemcpy)->Name("selection/probe_calls_memcpy")->ArgName("ids")->Arg(10);
// The first benchmark of each size pays for the new selection before its loop; the two after it
// find selected already equal to their count.
BENCHMARK(BM_Selection_Library)->Name("selection/library")->ArgName("ids")->Arg(1000);
BENCHMARK(BM_Selection_ProbeCalls)->Name("selection/probe_calls")->ArgName("ids")->Arg(1000);
BENCHMARK(BM_Selection_ProbeCallsAndMemcpy)->Name("selection/probe_calls_memcpy")->ArgName("ids")->Arg(1000);
BENCHMARK(BM_Selection_Library)->Name("selection/library")->ArgName("ids")->Arg(100000);
BENCHMARK(BM_Selection_ProbeCalls)->Name("selection/probe_calls")->ArgName("ids")->Arg(100000);
BENCHMARK(BM_Selection_ProbeCallsAndMemcpy)->Name("selection/probe_calls_memcpy")->ArgName("ids")->Arg(100000);
// The sizes can be chained here because this benchmark never touches the dialog and so cannot
// cause a rebuild.
BENCHMARK(BM_Selection_Memcpy)->Name("selection/memcpy")->ArgName("ids")->Arg(10)->Arg(1000)->Arg(100000);
