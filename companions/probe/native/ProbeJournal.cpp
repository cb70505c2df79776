// The journal and instruction store shared by the probe companions (through the C entry points
// at the end of this file, reached by P/Invoke) and the tests (through ProbeJournal.h).
#include "ProbeJournal.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <utility>

static_assert(sizeof(ProbeJournal::Guid) == 16, "the probes copy four 32-bit words per element");

namespace {

// Members a test may make throw; a name outside this list is a typo in the test.
constexpr const char* kThrowableMembers[] = {
    "CameraControlDialog.ctor",
    "CameraControlDialog.Connect",
    "CameraControlDialog.Disconnect",
    "CameraControlDialog.Show",
    "CameraControlDialog.ShowModal",
    "CameraControlDialog.Hide",
    "CameraControlDialog.IsVisible",
    "CameraControlDialog.SetTitle",
    "CameraSelectionDialog.ctor",
    "CameraSelectionDialog.ShowModal",
    "CameraSelectionDialog.GetSelectedCameraGuids",
    "CameraSelectionDialog.SetTitle",
    "ManagedCamera.ctor",
    "ManagedGigECamera.ctor",
    "ManagedCameraBase.SetCamera",
    "ManagedCamera.SetCamera",
    "ManagedGigECamera.SetCamera",
};

struct State {
    std::mutex mutex;
    std::vector<std::string> entries;
    bool recording = true;
    bool showModalAnswer = false;
    std::set<std::string, std::less<>> throwing;
    std::vector<ProbeJournal::Guid> selection;
    bool selectionNull = false;
    std::vector<std::int32_t> nullElements;  // sorted, unique
    std::uint32_t lastThrown = 0;
    std::vector<std::uint32_t> released;  // handles dropped by Clear, for the probes to free
    std::unordered_set<int> finalized;

    // Read in place, without the lock, by every probe call: it changes whenever one of the
    // settings the probes cache (recording, throwing, ShowModal answer, released handles) changes.
    std::atomic<std::int32_t> settingsGeneration{1};
    // Changes whenever the selection changes; the probes rebuild their array only then.
    std::int32_t selectionGeneration = 1;

    std::atomic<std::int32_t> nextId{1};
    std::atomic<std::int32_t> nextFailure{1};
};

// Never destroyed: the runtime's finalizer thread may still report while the process exits and
// static destructors run.
State& ownState() {
    static State* const s = new State;
    return *s;
}

}  // namespace

// This copy's state, for other copies of this library in the process (see state()).
extern "C" __attribute__((visibility("default"))) void* corvane2_probe_own_state() {
    return &ownState();
}

namespace {

// The one state of the process. The runtime looks for a P/Invoke library beside the assembly
// first, so when the probes sit in a folder with their own copy of this file while the test
// program linked another, two copies are loaded; they then share the state of the copy that is
// first in the global lookup scope (the one the program linked), so that the test sees what the
// probes record. Copies of one build only: the state's layout is not versioned.
State& state() {
    static State* const s = [] {
        auto* shared = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "corvane2_probe_own_state"));
        return shared != nullptr ? static_cast<State*>(shared()) : &ownState();
    }();
    return *s;
}

void settingsChanged(State& s) { s.settingsGeneration.fetch_add(1, std::memory_order_release); }

bool isThrowable(std::string_view name) {
    return std::any_of(std::begin(kThrowableMembers), std::end(kThrowableMembers),
                       [&](const char* m) { return name == m; });
}

}  // namespace

namespace ProbeJournal {

std::vector<std::string> Entries() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.entries;
}

void Clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.recording = true;
    s.showModalAnswer = false;
    s.throwing.clear();
    s.selection.clear();
    s.selectionNull = false;
    s.nullElements.clear();
    ++s.selectionGeneration;
    if (s.lastThrown != 0) {
        s.released.push_back(s.lastThrown);
        s.lastThrown = 0;
    }
    settingsChanged(s);
}

void SetRecording(bool on) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.recording = on;
    settingsChanged(s);
}

int IdOf(const std::string& entry) {
    const auto hash = entry.find('#');
    if (hash == std::string::npos) return -1;
    int id = -1;
    const char* first = entry.data() + hash + 1;
    const auto [end, ec] = std::from_chars(first, entry.data() + entry.size(), id);
    if (ec != std::errc{} || end == first) return -1;
    return id;
}

void ThrowFrom(const std::string& classAndMember) {
    if (!isThrowable(classAndMember))
        throw std::invalid_argument("ProbeJournal::ThrowFrom: no probe member named '" +
                                    classAndMember + "'");
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.throwing.insert(classAndMember);
    settingsChanged(s);
}

void StopThrowing(const std::string& classAndMember) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.throwing.erase(classAndMember);
    settingsChanged(s);
}

std::uint32_t LastThrownHandle() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastThrown;
}

void SetShowModalAnswer(bool answer) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.showModalAnswer = answer;
    settingsChanged(s);
}

void SetSelection(std::vector<Guid> guids) {
    // The probes index the selection with 32-bit integers, four words per element.
    if (guids.size() > static_cast<std::size_t>(INT32_MAX / 4))
        throw std::length_error("ProbeJournal::SetSelection: too many identifiers");
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.selection = std::move(guids);
    s.selectionNull = false;
    s.nullElements.clear();
    ++s.selectionGeneration;
}

void SetSelectionNullArray() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.selectionNull = true;
    ++s.selectionGeneration;
}

void SetSelectionNullElementAt(std::size_t index) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (index >= s.selection.size()) return;
    const auto i = static_cast<std::int32_t>(index);
    const auto at = std::lower_bound(s.nullElements.begin(), s.nullElements.end(), i);
    if (at == s.nullElements.end() || *at != i) s.nullElements.insert(at, i);
    ++s.selectionGeneration;
}

bool WasFinalized(int id) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.finalized.count(id) != 0;
}

std::size_t FinalizedCount() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.finalized.size();
}

}  // namespace ProbeJournal

// --- Entry points for the probe assemblies (P/Invoke, library "Corvane2ProbeJournal") ---
// Plain C types only; nothing here throws into the runtime.
#define PROBE_C_API extern "C" __attribute__((visibility("default")))

// A fresh id for a probe object.
PROBE_C_API std::int32_t corvane2_probe_next_id() {
    return state().nextId.fetch_add(1, std::memory_order_relaxed);
}

// A fresh number for a thrown exception's message.
PROBE_C_API std::int32_t corvane2_probe_next_failure() {
    return state().nextFailure.fetch_add(1, std::memory_order_relaxed);
}

// Where the settings generation lives: a probe reads it in place on every call and compares it
// with its cached copy (an aligned 32-bit load, atomic on the platforms this runs on).
PROBE_C_API const std::int32_t* corvane2_probe_generation_address() {
    static_assert(sizeof(std::atomic<std::int32_t>) == sizeof(std::int32_t) &&
                  std::atomic<std::int32_t>::is_always_lock_free);
    return reinterpret_cast<const std::int32_t*>(&state().settingsGeneration);
}

// A consistent snapshot of the settings and the generation they belong to.
PROBE_C_API void corvane2_probe_settings(std::int32_t* generation, std::int32_t* recording,
                                         std::int32_t* anyThrowing, std::int32_t* showModalAnswer) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    *generation = s.settingsGeneration.load(std::memory_order_relaxed);
    *recording = s.recording ? 1 : 0;
    *anyThrowing = s.throwing.empty() ? 0 : 1;
    *showModalAnswer = s.showModalAnswer ? 1 : 0;
}

// 1 when "Class.Member" is told to throw.
PROBE_C_API std::int32_t corvane2_probe_throws(const char* classAndMember) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.throwing.find(std::string_view(classAndMember)) != s.throwing.end() ? 1 : 0;
}

// Appends one entry (ASCII) when recording is on.
PROBE_C_API void corvane2_probe_record(const char* entry) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.recording) return;
    try {
        s.entries.emplace_back(entry);
    } catch (...) {
        // Out of memory: the entry is lost, but no C++ exception may reach the runtime.
    }
}

// Stores the handle of the exception about to be thrown and returns the one it replaces (0 when
// none), which the caller frees: only managed code can free a GC handle here.
PROBE_C_API std::uint32_t corvane2_probe_swap_thrown(std::uint32_t handle) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.lastThrown, handle);
}

// One handle that Clear() dropped and nobody freed yet, or 0.
PROBE_C_API std::uint32_t corvane2_probe_take_released() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.released.empty()) return 0;
    const std::uint32_t h = s.released.back();
    s.released.pop_back();
    return h;
}

// The selection's shape: returns 1 for a null array; otherwise its length and its number of
// null elements. `generation` identifies the selection for corvane2_probe_selection_copy.
PROBE_C_API std::int32_t corvane2_probe_selection_shape(std::int32_t* generation,
                                                        std::int32_t* length,
                                                        std::int32_t* nullCount) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    *generation = s.selectionGeneration;
    *length = static_cast<std::int32_t>(s.selection.size());
    *nullCount = static_cast<std::int32_t>(s.nullElements.size());
    return s.selectionNull ? 1 : 0;
}

// Copies the selection's words (value0..value3 of each element, element by element) and the
// indices of its null elements. Returns 0, copying nothing, when the selection is no longer the
// one `generation` names or the buffers do not fit it.
PROBE_C_API std::int32_t corvane2_probe_selection_copy(std::int32_t generation, std::uint32_t* words,
                                                       std::int32_t wordCount,
                                                       std::int32_t* nullIndices,
                                                       std::int32_t nullCount) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (generation != s.selectionGeneration ||
        static_cast<std::size_t>(wordCount) != s.selection.size() * 4 ||
        static_cast<std::size_t>(nullCount) != s.nullElements.size())
        return 0;
    if (!s.selection.empty())
        std::memcpy(words, s.selection.data(), s.selection.size() * sizeof(ProbeJournal::Guid));
    std::copy(s.nullElements.begin(), s.nullElements.end(), nullIndices);
    return 1;
}

// Called from a probe object's finalizer.
PROBE_C_API void corvane2_probe_finalized(std::int32_t id) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    try {
        s.finalized.insert(id);
    } catch (...) {
        // Out of memory: see corvane2_probe_record.
    }
}
