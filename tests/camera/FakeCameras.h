// Fake GigE Vision cameras for the GenICam tests: arv-fake-gv-camera-0.8 processes on 127.0.0.x
// addresses of the private network namespace, and arv-tool-0.8 reading a device from outside
// this process.
//
// Every test program that uses these runs through tools/private-network (CTest does that);
// RequirePrivateNetwork() fails a test that finds itself outside such a namespace before it can
// send a packet.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <time.h>
#include <vector>

namespace Corvane2Test {

/// Empty when this process sees the loopback interface only, and runs under the helper;
/// otherwise why not.
std::string PrivateNetworkProblem();

/// Starts a program (searched on PATH) with stdin, stdout and stderr on /dev/null; -1 on failure.
pid_t Spawn(std::vector<std::string> args);
/// Sends `signal` to a process from Spawn and reaps it.
void Stop(pid_t pid, int signal);

/// One fake camera process, stopped (SIGKILL) when the object goes.
class FakeCamera {
public:
    /// extraArguments go to arv-fake-gv-camera-0.8 as well (e.g. {"-r", "50"}: 5 % of the
    /// stream's packets lost).
    FakeCamera(std::string address, std::string serial, std::vector<std::string> extraArguments = {});
    ~FakeCamera();
    FakeCamera(const FakeCamera&) = delete;
    FakeCamera& operator=(const FakeCamera&) = delete;

    /// Starts the process and waits until its control port is bound; false when it does not come
    /// up within a few seconds.
    bool Start();
    /// Kills the process at once (a camera whose cable is pulled) and reaps it.
    void Kill();

    const std::string& Address() const { return m_address; }
    const std::string& Serial() const { return m_serial; }

private:
    std::string m_address;
    std::string m_serial;
    std::vector<std::string> m_extraArguments;
    pid_t m_pid = -1;
};

/// `arv-tool-0.8 -a ADDRESS control FEATURE`: the feature's value as the tool prints it (the text
/// after "FEATURE = " up to the next space), or "" when the tool fails.
std::string ReadWithArvTool(const std::string& address, const std::string& feature);

/// `arv-tool-0.8 -a ADDRESS control NAME=VALUE`: true when the tool reports the write.
bool WriteWithArvTool(const std::string& address, const std::string& feature, const std::string& value);

/// Waits until `done()` or `timeout`; returns done().
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

} // namespace Corvane2Test
