// Test access to the managed runtime that the library started (or joined): the test support
// assembly's helpers, called with mono_runtime_invoke, and the probe layout's folder.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace RuntimeTest {

/// Folder of the staged layout this test program runs against (the library and companions).
#ifdef CORVANE2_TEST_LAYOUT_DIR
inline std::string LayoutDir() { return CORVANE2_TEST_LAYOUT_DIR; }
#endif

/// Makes sure the runtime runs (by constructing and destroying one CameraControlDlg if the
/// library has not started it yet), attaches the calling thread, and loads the support assembly.
void Ready();

int ResolveSubscriptionCount();
std::vector<std::string> AskHandlers(const std::string& requestedName);
std::string Load(const std::string& name);
/// Asks every handler until `collections` collections ran; answers not null, or -1 if too few ran.
int AskHandlersUntilCollected(const std::string& requestedName, int collections);
std::string LocationOfLoaded(const std::string& simpleName);
std::vector<std::string> ReferencesOf(const std::string& simpleName);
void FullCollection();

/// Whether two GC handles have the same target object.
bool SameTarget(std::uint32_t a, std::uint32_t b);

/// Collections without pause on a thread of its own, from construction until Stop() (or
/// destruction): another thread's stress. The constructor returns once the first has run.
class BackgroundCollections {
public:
    BackgroundCollections();
    ~BackgroundCollections();
    void Stop();

    BackgroundCollections(const BackgroundCollections&) = delete;
    BackgroundCollections& operator=(const BackgroundCollections&) = delete;

private:
    std::thread thread_;
};

} // namespace RuntimeTest
