// What a caller's thread sees of the runtime's collections once it has called into the library:
// the thread stays attached, and under the default (hybrid) suspend the collector stops it with a
// signal. Waits that the kernel never restarts (poll, nanosleep, ...) can then end with EINTR, as
// POSIX allows for any signal; calls that the kernel restarts (here: a read from a pipe) never
// show it. A thread that never called in sees nothing. No call into the
// library is lost or made twice under that stress.
#include "JournalMatchers.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <ProbeJournal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Hybrid suspend (the runtime's default) and preemptive suspend stop a thread parked in native
// code with a signal; pure cooperative suspend lets it run on.
bool CollectorSignalsParkedThreads()
{
    const char* mode = std::getenv("MONO_THREADS_SUSPEND");
    return mode == nullptr || std::string(mode) != "coop";
}

struct WaitCounts {
    int polls = 0;
    int pollInterrupted = 0;
    int reads = 0;
    int readInterrupted = 0;
};

// 20 ms polls, and pipe reads that a thread of its own (never attached) answers after 5 ms.
WaitCounts Wait(int rounds)
{
    WaitCounts counts;
    for (int i = 0; i < rounds; ++i) {
        ++counts.polls;
        if (poll(nullptr, 0, 20) < 0 && errno == EINTR) {
            ++counts.pollInterrupted;
        }
    }
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return counts;
    }
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const char byte = 'x';
            if (write(fds[1], &byte, 1) != 1) {
                break;
            }
        }
    });
    for (int got = 0; got < rounds;) {
        char byte;
        ++counts.reads;
        const ssize_t n = read(fds[0], &byte, 1);
        if (n == 1) {
            ++got;
        } else if (n < 0 && errno == EINTR) {
            ++counts.readInterrupted;
        } else {
            ADD_FAILURE() << "read failed";
            break;
        }
    }
    writer.join();
    close(fds[0]);
    close(fds[1]);
    return counts;
}

// poll that waits its whole timeout across interruptions, the retry POSIX already asks for;
// returns how often it was interrupted.
int PollRetrying(int milliseconds)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds * 1ms;
    int interrupted = 0;
    for (;;) {
        const auto left = ceil<std::chrono::milliseconds>(end - steady_clock::now());
        if (left.count() <= 0) {
            return interrupted;
        }
        if (poll(nullptr, 0, static_cast<int>(left.count())) < 0 && errno == EINTR) {
            ++interrupted;
        }
    }
}

// A collection every 5 ms on a thread of its own, for the life of each test.
class CallerSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        RuntimeTest::Ready();
        ProbeJournal::Clear();
        m_collector = std::thread([this] {
            while (!m_stop.load()) {
                RuntimeTest::FullCollection();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void TearDown() override
    {
        m_stop = true;
        m_collector.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_collector;
};

TEST_F(CallerSignals, OnlyWaitsThatAreNeverRestartedSeeEintrAndOnlyOnCallerThreads)
{
    WaitCounts caller;
    std::thread([&caller] {
        Corvane2::CameraControlDlg dialog;
        dialog.Show();
        caller = Wait(50);
    }).join();
    WaitCounts stranger;
    std::thread([&stranger] { stranger = Wait(50); }).join();

    std::printf("EINTR on a caller thread: %d of %d polls, %d of %d pipe reads; on another "
                "thread: %d of %d polls, %d of %d reads\n",
                caller.pollInterrupted, caller.polls, caller.readInterrupted, caller.reads,
                stranger.pollInterrupted, stranger.polls, stranger.readInterrupted, stranger.reads);
    if (CollectorSignalsParkedThreads()) {
        EXPECT_GT(caller.pollInterrupted, 0) << "of " << caller.polls << " polls on a caller thread";
    } else {
        EXPECT_EQ(caller.pollInterrupted, 0) << "of " << caller.polls << " polls on a caller thread";
    }
    EXPECT_EQ(caller.readInterrupted, 0) << "of " << caller.reads << " pipe reads on a caller thread";
    EXPECT_EQ(stranger.pollInterrupted, 0) << "of " << stranger.polls << " polls on another thread";
    EXPECT_EQ(stranger.readInterrupted, 0) << "of " << stranger.reads << " reads on another thread";
}

TEST_F(CallerSignals, NoCallIsLostOrDoubledWhileCollectionsInterruptTheCallers)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 100;
    std::atomic<int> interrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &interrupted] {
            Corvane2::CameraControlDlg dialog;
            dialog.SetTitle(("thread " + std::to_string(t)).c_str());
            for (int i = 0; i < kCalls; ++i) {
                dialog.Show();
                interrupted += PollRetrying(2);
                dialog.Hide();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The callers were interrupted between their calls (else this shows nothing).
    if (CollectorSignalsParkedThreads()) {
        EXPECT_GT(interrupted.load(), 0);
    }

    // Each dialog's own entries: its constructor, its title, then Show/Hide pairs, nothing else.
    std::vector<std::vector<std::string>> byDialog(kThreads);
    std::vector<std::string> entries = ProbeJournal::Entries();
    std::vector<int> dialogIds;
    for (const std::string& entry : entries) {
        if (entry.rfind("CameraControlDialog#", 0) == 0 && entry.find(".ctor()") != std::string::npos) {
            dialogIds.push_back(ProbeJournal::IdOf(entry));
        }
    }
    ASSERT_EQ(dialogIds.size(), static_cast<std::size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t) {
        const std::string name = RuntimeTest::Name("CameraControlDialog", dialogIds[t]);
        std::vector<std::string> mine;
        for (const std::string& entry : entries) {
            if (entry.rfind(name + ".", 0) == 0) {
                mine.push_back(entry.substr(name.size() + 1));
            }
        }
        ASSERT_EQ(mine.size(), 2u + 2u * kCalls) << name;
        EXPECT_EQ(mine[0], "ctor()");
        EXPECT_EQ(mine[1].rfind("SetTitle(", 0), 0u) << mine[1];
        for (int i = 0; i < kCalls; ++i) {
            EXPECT_EQ(mine[2 + 2 * i], "Show()") << name << " call " << i;
            EXPECT_EQ(mine[3 + 2 * i], "Hide()") << name << " call " << i;
        }
    }
}

} // namespace
