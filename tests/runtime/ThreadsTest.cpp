// Calls from native threads other than the one that started the runtime, while another thread
// keeps the collector busy: a thread must be attached once, and never again.
#include "JournalMatchers.h"
#include "RuntimeTestSupport.h"
#include "Watchdog.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <ProbeJournal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Threads, CallsFromSeveralNativeThreadsSurviveConstantCollections)
{
    constexpr int kWorkers = 4;
    constexpr int kRounds = 50;
    // Where each worker is and what the test thread waits for, for the watchdog's message.
    std::atomic<int> roundsDone[kWorkers] = {};
    std::atomic<const char*> step{"starting the collector"};
    RuntimeTest::Watchdog watchdog(
        "Threads.CallsFromSeveralNativeThreadsSurviveConstantCollections", std::chrono::seconds(60), [&] {
            std::string state = std::string("the test thread is ") + step.load() + "; rounds done of " +
                                std::to_string(kRounds) + " by each worker:";
            for (const std::atomic<int>& rounds : roundsDone) {
                state += " " + std::to_string(rounds.load());
            }
            return state;
        });

    RuntimeTest::Ready();
    ProbeJournal::SetRecording(false);
    RuntimeTest::BackgroundCollections collections;

    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    step = "waiting for the workers";
    for (int t = 0; t < kWorkers; ++t) {
        workers.emplace_back([&failures, &rounds = roundsDone[t]] {
            try {
                for (int round = 0; round < kRounds; ++round) {
                    Corvane2::CameraControlDlg control;
                    Corvane2::CameraSelectionDlg selection;
                    for (int i = 0; i < 20; ++i) {
                        control.SetTitle("title");
                        control.Show();
                        if (!control.IsVisible()) {
                            ++failures;
                        }
                        control.Hide();
                    }
                    selection.SetTitle("selection");
                    ++rounds;
                }
            } catch (...) {
                ++failures;
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    step = "stopping the collections";
    collections.Stop();
    step = "done";
    ProbeJournal::SetRecording(true);
    EXPECT_EQ(failures.load(), 0);
}

TEST(Threads, AShortLivedThreadPerCall)
{
    RuntimeTest::Ready();
    Corvane2::CameraControlDlg dialog;
    const int id = RuntimeTest::LastConstructed("CameraControlDialog");
    ProbeJournal::Clear();
    for (int i = 0; i < 20; ++i) {
        std::thread([&dialog] { dialog.Show(); }).join();
    }
    const std::vector<std::string> entries = ProbeJournal::Entries();
    ASSERT_EQ(entries.size(), 20u);
    EXPECT_EQ(entries.back(), RuntimeTest::Name("CameraControlDialog", id) + ".Show()");
}

} // namespace

namespace {

// The thread that started the runtime goes on to block in native code (here: a join), as an
// application's main thread does in its own event loop, while another thread collects.
TEST(Threads, ACollectionWhileTheStartingThreadBlocksInNativeCode)
{
    RuntimeTest::Ready();
    std::thread([] {
        RuntimeTest::Ready();
        RuntimeTest::FullCollection();
    }).join();
    SUCCEED();
}

} // namespace

namespace {

// A thread that has called in once, then blocks in native code while another thread collects.
TEST(Threads, ACollectionWhileAnAttachedThreadBlocksInNativeCode)
{
    RuntimeTest::Ready();
    Corvane2::CameraControlDlg dialog;
    std::mutex mutex;
    std::condition_variable changed;
    bool called = false;
    bool collected = false;
    std::thread caller([&] {
        dialog.Show(); // attaches this thread
        std::unique_lock lock(mutex);
        called = true;
        changed.notify_all();
        changed.wait(lock, [&] { return collected; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return called; });
    }
    RuntimeTest::FullCollection();
    {
        std::lock_guard lock(mutex);
        collected = true;
    }
    changed.notify_all();
    caller.join();
    SUCCEED();
}

} // namespace
