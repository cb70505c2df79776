// The companion resolver's handler, raised the way the runtime raises AssemblyResolve after a
// failed load (every subscribed handler in turn until one answers), with 1, 10, 100 and 1000
// subscriptions in the domain: one per dialog construction. Subscriptions only ever grow, so
// the counts are visited in rising order and this group runs in a process of its own.
#include "BenchRuntime.h"

#include <Corvane2/CameraSelectionDlg.h>
#include <ProbeJournal.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr char kNotAReference[] =
    "System.Xml, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
constexpr char kCompanion[] = "Corvane2Managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null";

int SubscriptionCount()
{
    Bench::Ready();
    return Corvane2Support::ResolveSubscriptionCount();
}

// Constructs (and destroys) dialogs until the domain holds `wanted` subscriptions.
bool TopUpSubscriptions(int wanted)
{
    Bench::Ready();
    ProbeJournal::SetRecording(false);
    int count = SubscriptionCount();
    while (count < wanted) {
        Corvane2::CameraSelectionDlg dialog;
        ++count;
    }
    return SubscriptionCount() == wanted;
}

double RaiseLoop(const char* name, int count, bool answered)
{
    MonoString* text = Bench::Text(name);
    mono_bool expectAnswer = answered;
    void* args[] = {text, &count, &expectAnswer};
    return Bench::InvokeSupportDouble("RaiseResolveLoop", 3, args);
}

// Requests per timed batch: about a millisecond or more of work at every count.
int BatchFor(int subscriptions, bool answered)
{
    if (answered) {
        return 200;
    }
    return subscriptions >= 100 ? 5 : 2000 / subscriptions;
}

void Resolve(benchmark::State& state, const char* name, bool answered)
{
    const int subscriptions = static_cast<int>(state.range(0));
    if (!TopUpSubscriptions(subscriptions)) {
        state.SkipWithError("the domain holds more subscriptions than this case wants: run this group alone");
        return;
    }
    const int batch = BatchFor(subscriptions, answered);
    double total = 0;
    for (auto _ : state) {
        total += RaiseLoop(name, batch, answered);
    }
    const double perRaise = total / static_cast<double>(state.iterations());
    state.counters["ns_per_op"] = perRaise;
    state.counters["ns_per_subscription"] = perRaise / subscriptions;
}

void BM_Resolve_NotAReference(benchmark::State& state) { Resolve(state, kNotAReference, false); }
void BM_Resolve_Companion(benchmark::State& state) { Resolve(state, kCompanion, true); }

// The floor of the same raise: as many handlers that answer null at once.
void BM_Resolve_NoOpHandlers(benchmark::State& state)
{
    Bench::Ready();
    const int handlers = static_cast<int>(state.range(0));
    int count = BatchFor(handlers, false);
    int handlerCount = handlers;
    double total = 0;
    for (auto _ : state) {
        MonoString* text = Bench::Text(kNotAReference);
        void* args[] = {text, &handlerCount, &count};
        total += Bench::InvokeSupportDouble("RaiseNoOpLoop", 3, args);
    }
    const double perRaise = total / static_cast<double>(state.iterations());
    state.counters["ns_per_op"] = perRaise;
    state.counters["ns_per_subscription"] = perRaise / handlers;
}

} // namespace

// Rising subscription counts, both requests at each count before the next top-up.
BENCHMARK(BM_Resolve_NotAReference)->Name("resolver/not_a_reference")->ArgName("subscriptions")->Arg(1);
BENCHMARK(BM_Resolve_Companion)->Name("resolver/companion")->ArgName("subscriptions")->Arg(1);
BENCHMARK(BM_Resolve_NotAReference)->Name("resolver/not_a_reference")->ArgName("subscriptions")->Arg(10);
BENCHMARK(BM_Resolve_Companion)->Name("resolver/companion")->ArgName("subscriptions")->Arg(10);
BENCHMARK(BM_Resolve_NotAReference)->Name("resolver/not_a_reference")->ArgName("subscriptions")->Arg(100);
BENCHMARK(BM_Resolve_Companion)->Name("resolver/companion")->ArgName("subscriptions")->Arg(100);
BENCHMARK(BM_Resolve_NotAReference)->Name("resolver/not_a_reference")->ArgName("subscriptions")->Arg(1000);
BENCHMARK(BM_Resolve_Companion)->Name("resolver/companion")->ArgName("subscriptions")->Arg(1000);
BENCHMARK(BM_Resolve_NoOpHandlers)->Name("resolver/no_op_handlers")->ArgName("subscriptions")
    ->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
