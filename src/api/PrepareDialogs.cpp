// Corvane2::PrepareDialogs: the first dialog's work, started early on a thread of its own.
//
// The warm-up does exactly what a first construction does (start or join the runtime, subscribe
// the resolver, load the companions) and then lets the GUI companion build its forms once. A dialog
// constructed meanwhile needs no signal from here: the runtime starts under a once-flag, so its
// EnterRuntime waits for the warm-up's, and its form is built on the companion's UI thread after
// what the warm-up queued there.
#include <Corvane2/PrepareDialogs.h>

#include "bridge/Warmup.h"
#include "resolver/AssemblyResolver.h"
#include "runtime/StayLoaded.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace Corvane2 {
namespace {

// The longest `exit` waits for a warm-up still running. A warm-up takes about as long as a first
// dialog (well under a second); the bound only keeps a process whose display hangs from hanging
// at exit too.
constexpr std::chrono::seconds kExitWaitLimit{10};

struct WarmupState {
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
};

// Made at the first call and never destroyed: the exit handler and the warm-up thread may still
// use it while the process's static storage is being torn down.
WarmupState& State()
{
    static WarmupState* const state = new WarmupState;
    return *state;
}

void Finish(WarmupState& state)
{
    {
        const std::lock_guard lock(state.mutex);
        state.done = true;
    }
    state.finished.notify_all();
}

void RunWarmup()
{
    try {
        const AssemblyResolver::AssemblyResolver resolver;
        Corvane2_ILBridge::PrepareCompanions();
    } catch (...) {
        // Not reported: the first dialog meets the same failure and reports it itself.
    }
    Finish(State());
}

// Registered with atexit: the process does not end under a warm-up that is still using the
// runtime and the display.
void WaitAtExit()
{
    WarmupState& state = State();
    std::unique_lock lock(state.mutex);
    state.finished.wait_for(lock, kExitWaitLimit, [&] { return state.done; });
}

} // namespace

void PrepareDialogs() noexcept
{
    WarmupState* state = nullptr;
    try {
        state = &State();
        {
            const std::lock_guard lock(state->mutex);
            if (state->started) {
                return;
            }
            state->started = true;
        }
        // The thread runs this library's code after the call has returned, whatever the host
        // does with its handle to the library.
        Corvane2_Runtime::KeepLibraryLoaded();
        if (std::atexit(WaitAtExit) != 0) {
            Finish(*state); // without the exit handler there is no warm-up: nothing waits for one
            return;
        }
        std::thread(RunWarmup).detach();
    } catch (...) {
        // No warm-up (no memory, no thread, the library cannot pin itself): the first dialog
        // does the work itself, as without this call.
        if (state != nullptr) {
            Finish(*state);
        }
    }
}

} // namespace Corvane2
