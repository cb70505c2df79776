// Fake camera processes and arv-tool, for the GenICam tests.
#include "FakeCameras.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

// Runs fake cameras as child processes, checks that the network holds loopback alone, and reads
// camera features through a second program. Start spawns the process and polls /proc/net/udp until
// its control port shows up. Kill signals, reaps, then polls until the port is gone, so a later
// Start on the same address cannot take the old socket for the new one. A positive m_pid marks a
// child still to be reaped.
extern char** environ;

namespace Corvane2Test {

std::string PrivateNetworkProblem() {
    const char* marker = std::getenv("CORVANE2_PRIVATE_NETWORK");
    if (marker == nullptr || std::strcmp(marker, "1") != 0)
        return "not started through tools/private-network";
    // The list is allocated by the call and ends with an entry whose if_index is 0, so it is
    // walked by that mark and freed once the names are copied.
    struct if_nameindex* names = if_nameindex();
    if (names == nullptr)
        return "cannot list the network interfaces";
    std::string others;
    for (struct if_nameindex* n = names; n->if_index != 0; ++n)
        if (std::strcmp(n->if_name, "lo") != 0)
            others += std::string(" ") + n->if_name;
    if_freenameindex(names);
    return others.empty() ? std::string() : "interfaces other than lo are visible:" + others;
}

namespace {

// True when /proc/net/udp lists a socket bound to address:3956.
bool ControlPortBound(const std::string& address) {
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1)
        return false;
    char wanted[32];
    // /proc/net/udp prints the address as the 32-bit value in host order, hex.
    std::snprintf(wanted, sizeof wanted, "%08X:0F74", static_cast<unsigned>(a.s_addr));
    std::ifstream udp("/proc/net/udp");
    std::string line;
    while (std::getline(udp, line))
        if (line.find(wanted) != std::string::npos)
            return true;
    return false;
}

} // namespace

FakeCamera::FakeCamera(std::string address, std::string serial, std::vector<std::string> extraArguments)
    : m_address(std::move(address)), m_serial(std::move(serial)), m_extraArguments(std::move(extraArguments)) {}

FakeCamera::~FakeCamera() { Kill(); }

pid_t Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // exec needs the closing null. The other pointers lead into args, which lives until this
    // function returns.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

void Stop(pid_t pid, int signal) {
    // kill() takes -1 as every process it may signal and 0 as the caller's own group, so a failed
    // Spawn must stop here.
    if (pid <= 0)
        return;
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

bool FakeCamera::Start() {
    if (m_pid > 0)
        return true;
    std::vector<std::string> args = {"arv-fake-gv-camera-0.8", "-i", m_address, "-s", m_serial};
    args.insert(args.end(), m_extraArguments.begin(), m_extraArguments.end());
    m_pid = Spawn(args);
    if (m_pid <= 0)
        return false;
    return WaitFor([&] { return ControlPortBound(m_address); }, std::chrono::seconds(5));
}

void FakeCamera::Kill() {
    if (m_pid <= 0)
        return;
    Stop(m_pid, SIGKILL);
    m_pid = -1;
    WaitFor([&] { return !ControlPortBound(m_address); }, std::chrono::seconds(2));
}

namespace {

std::string RunArvTool(const std::string& address, const std::string& argument) {
    // Both texts come from the tests themselves; they hold no shell characters.
    const std::string command =
        "arv-tool-0.8 -a " + address + " control " + argument + " 2>/dev/null </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
        output += chunk;
    ::pclose(pipe);
    return output;
}

} // namespace

bool WriteWithArvTool(const std::string& address, const std::string& feature, const std::string& value) {
    return RunArvTool(address, feature + "=" + value).find(feature + " = ") != std::string::npos;
}

std::string ReadWithArvTool(const std::string& address, const std::string& feature) {
    const std::string output = RunArvTool(address, feature);
    const std::string prefix = feature + " = ";
    const std::size_t at = output.find(prefix);
    if (at == std::string::npos)
        return {};
    std::istringstream value(output.substr(at + prefix.size()));
    std::string word;
    value >> word;
    return word;
}

} // namespace Corvane2Test
