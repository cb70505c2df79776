// Many short-lived threads, each making one call and exiting. The runtime itself keeps some mapped
// memory for every thread that was ever attached to it, even after full collections and even
// when the thread detached itself (about 200 B each on these machines); the library must add
// nothing of its own per thread on top of that.
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <ProbeJournal.h>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Resident set size of this process, in bytes.
long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// `count` threads, a few at a time, each running `body` once and exiting.
void ThreadsRunning(const std::function<void()>& body, int count)
{
    constexpr int kAtOnce = 8;
    for (int done = 0; done < count; done += kAtOnce) {
        std::vector<std::thread> threads;
        for (int i = 0; i < kAtOnce && done + i < count; ++i) {
            threads.emplace_back(body);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
}

// How much the process grew across `count` such threads and the full collection after them.
long GrowthAfterCollection(const std::function<void()>& body, int count)
{
    const long before = ResidentBytes();
    ThreadsRunning(body, count);
    RuntimeTest::FullCollection();
    return ResidentBytes() - before;
}

TEST(ShortLivedThreads, TwentyThousandCallersGrowTheProcessNoMoreThanTheRuntimeAloneDoes)
{
    RuntimeTest::Ready();
    ProbeJournal::SetRecording(false);
    Corvane2::CameraControlDlg dialog;
    const auto call = [&dialog] { (void)dialog.IsVisible(); };
    const auto attachOnly = [] {
        if (mono_domain_get() == nullptr) {
            mono_jit_thread_attach(mono_get_root_domain());
        }
    };
    // Warm up: the allocator's arenas, the stack cache and the runtime's thread tables reach the
    // size that this pattern keeps.
    ThreadsRunning(call, 2000);
    ThreadsRunning(attachOnly, 2000);
    RuntimeTest::FullCollection();

    constexpr int kThreads = 20000;
    const long runtime = GrowthAfterCollection(attachOnly, kThreads);
    const long library = GrowthAfterCollection(call, kThreads);
    ProbeJournal::SetRecording(true);
    std::printf("per thread after a full collection: %ld B with one call, %ld B attach only\n",
                library / kThreads, runtime / kThreads);

    // Anything the library kept per thread (a thread-local, a registration) would show here; 50 B
    // per thread is left for the allocator's noise.
    EXPECT_LT(library, runtime + 50L * kThreads)
        << "threads that made one call grew the process by " << library / kThreads
        << " B each, threads that only attached by " << runtime / kThreads << " B each";
}

} // namespace
