// A deadline for a test that could hang: when the watchdog still lives at its deadline, it prints
// what the test was doing and every thread's stack, then aborts the process, so that the hang
// fails the test with a message before CTest's timeout kills it without one.
//
//   std::atomic<int> rounds{0};
//   RuntimeTest::Watchdog watchdog("four callers", std::chrono::seconds(60),
//       [&] { return "rounds done: " + std::to_string(rounds.load()); });
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace RuntimeTest {

class Watchdog {
public:
    /// Starts the deadline. `state` says where the test stands; it is called on the watchdog's
    /// own thread, which is never attached to the runtime, so it may only read plain native state
    /// (atomics).
    Watchdog(std::string what, std::chrono::seconds limit, std::function<std::string()> state);
    /// Ends the deadline: the test finished in time.
    ~Watchdog();

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    [[noreturn]] void Expire() const;

    std::string what_;
    std::chrono::seconds limit_;
    std::function<std::string()> state_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace RuntimeTest
