// Memory per construct/destroy cycle of each dialog: managed heap in use, resident set and native
// heap, each read after a full collection, over 10,000 cycles; beside the live size of one
// AssemblyResolve subscription (each construction adds one, and it stays with the domain).
#include "BenchRuntime.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <ProbeJournal.h>

#include <benchmark/benchmark.h>

#include <unordered_set>

namespace {

constexpr int kCycles = 10000;

template <class Dialog>
void Cycles(benchmark::State& state)
{
    Bench::Ready();
    ProbeJournal::Clear();
    ProbeJournal::SetRecording(false);
    for (int i = 0; i < 1000; ++i) { // warm-up: code, caches and first-use allocations
        Dialog dialog;
    }
    for (auto _ : state) {
        const long long heapBefore = Bench::ManagedHeapBytes();
        const long long rssBefore = Bench::ResidentBytes();
        const long long nativeBefore = Bench::NativeHeapBytes();
        for (int i = 0; i < kCycles; ++i) {
            Dialog dialog;
        }
        const long long heapAfter = Bench::ManagedHeapBytes();
        const long long rssAfter = Bench::ResidentBytes();
        const long long nativeAfter = Bench::NativeHeapBytes();
        state.counters["heap_bytes_per_cycle"] = static_cast<double>(heapAfter - heapBefore) / kCycles;
        state.counters["rss_bytes_per_cycle"] = static_cast<double>(rssAfter - rssBefore) / kCycles;
        state.counters["native_bytes_per_cycle"] = static_cast<double>(nativeAfter - nativeBefore) / kCycles;
    }
}

void BM_Memory_Control(benchmark::State& state) { Cycles<Corvane2::CameraControlDlg>(state); }
void BM_Memory_Selection(benchmark::State& state) { Cycles<Corvane2::CameraSelectionDlg>(state); }

void BM_Memory_Subscription(benchmark::State& state)
{
    Bench::Ready();
    for (auto _ : state) {
        int count = kCycles;
        void* args[] = {&count};
        state.counters["heap_bytes_per_cycle"] = Bench::InvokeSupportDouble("SubscriptionBytes", 1, args);
    }
}

// What the probe itself keeps per finalized probe object, natively: one id in an
// std::unordered_set<int> (its finalization record). Measured the same way, on a set already as
// large as the probe's is when the dialogs are measured.
void BM_Memory_ProbeRecord(benchmark::State& state)
{
    for (auto _ : state) {
        std::unordered_set<int> record;
        for (int i = 0; i < 2 * kCycles; ++i) {
            record.insert(i);
        }
        const long long before = Bench::NativeHeapBytes();
        for (int i = 2 * kCycles; i < 3 * kCycles; ++i) {
            record.insert(i);
        }
        const long long after = Bench::NativeHeapBytes();
        state.counters["native_bytes_per_cycle"] = static_cast<double>(after - before) / kCycles;
    }
}

} // namespace

BENCHMARK(BM_Memory_ProbeRecord)->Name("memory/probe_record")->Iterations(1)->Repetitions(1);
BENCHMARK(BM_Memory_Subscription)->Name("memory/one_subscription")->Iterations(1)->Repetitions(1);
BENCHMARK(BM_Memory_Control)->Name("memory/control_dialog")->Iterations(1)->Repetitions(1);
BENCHMARK(BM_Memory_Selection)->Name("memory/selection_dialog")->Iterations(1)->Repetitions(1);
