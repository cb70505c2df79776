// bench-features: the feature model (Features.h) on fake GigE Vision cameras, beside arv-tool-0.8
// on the same camera. Camera "stock" is the first of CORVANE2_FAKE_CAMERAS (the fake camera's
// own GenICam file); camera "own" is started here on 127.0.0.3 (tools/private-network --address)
// with tests/camera/data/FeatureCamera.xml. For each, median of rounds:
//   - tree: FeatureNames + GetFeatureInfo of every feature, warm (the node map walked once);
//     tree_first: the first walk after Open (builds the model's tree);
//   - values: one ReadFeature of every readable feature; arv_tool_features / arv_tool_values:
//     `arv-tool-0.8 -a ADDRESS features` / `values` (a whole process: connect, download, walk);
//     open_tree_values_close: Open + tree + values + Close, what one arv-tool run does;
//   - control round trips (GVCP request + answer; UDP datagrams sent in the namespace / 2) of
//     the tree, of the values pass, and per value read;
//   - settings_save / settings_load: SaveSettings and LoadSettings of that text, with their
//     round trips.
// Prints "<name> TAB <value> TAB <unit>" rows for run-benchmarks.sh.
#include "BenchClock.h"
#include "../tests/support/NetworkCounters.h"

#include <Corvane2Camera/Cameras.h>
#include <Corvane2Camera/Features.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2Bench::Now;
using Corvane2Bench::Row;
using Corvane2Test::UdpDatagramsSent;
using namespace Corvane2Camera;

constexpr int kRounds = 9;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

pid_t Spawn(std::vector<std::string> args, bool quiet)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// Wall time (ns) of one arv-tool run.
double ArvTool(const std::string& address, const char* command)
{
    const long long start = Now();
    const pid_t pid = Spawn({"arv-tool-0.8", "-a", address, command}, true);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return static_cast<double>(Now() - start);
}

/// Round trips and wall time of `work`, the fewest trips of the rounds (Aravis's heartbeat adds
/// one now and then) and the median time.
template <class Work>
void Measure(const std::string& name, Work work, bool trips = true)
{
    std::vector<double> times;
    long long fewest = -1;
    for (int i = 0; i < kRounds; ++i) {
        const long long datagrams = UdpDatagramsSent();
        const long long start = Now();
        work();
        times.push_back(static_cast<double>(Now() - start));
        const long long n = (UdpDatagramsSent() - datagrams) / 2;
        if (fewest < 0 || n < fewest)
            fewest = n;
    }
    Row(name.c_str(), Median(times), "ns");
    if (trips)
        Row((name + "/round_trips").c_str(), static_cast<double>(fewest), "requests");
}

std::vector<std::string> Readable(CameraBase* camera)
{
    std::vector<std::string> names, readable;
    FeatureNames(camera, &names);
    for (const std::string& name : names) {
        FeatureInfo info;
        GetFeatureInfo(camera, name.c_str(), &info);
        if (info.type != FeatureType::Category && info.type != FeatureType::Command &&
            info.declaredAccess != FeatureAccess::WriteOnly)
            readable.push_back(name);
    }
    return readable;
}

void Bench(const std::string& label, const std::string& address)
{
    CameraBase* camera = AddGigECamera(address.c_str());
    if (camera == nullptr || camera->Open() != CameraStatus::Ok) {
        std::fprintf(stderr, "bench-features: no camera at %s\n", address.c_str());
        std::exit(1);
    }
    const std::string p = "features/" + label + "/";
    auto tree = [&] {
        std::vector<std::string> names;
        FeatureNames(camera, &names);
        for (const std::string& name : names) {
            FeatureInfo info;
            GetFeatureInfo(camera, name.c_str(), &info);
        }
    };
    {
        const long long datagrams = UdpDatagramsSent();
        const long long start = Now();
        tree();
        Row((p + "tree_first").c_str(), static_cast<double>(Now() - start), "ns");
        Row((p + "tree_first/round_trips").c_str(), static_cast<double>((UdpDatagramsSent() - datagrams) / 2), "requests");
    }
    std::vector<std::string> names;
    FeatureNames(camera, &names);
    Row((p + "features").c_str(), static_cast<double>(names.size()), "features");
    Measure(p + "tree", tree);
    const std::vector<std::string> readable = Readable(camera);
    Row((p + "values/count").c_str(), static_cast<double>(readable.size()), "values");
    auto values = [&] {
        for (const std::string& name : readable) {
            std::string value;
            ReadFeature(camera, name.c_str(), &value);
        }
    };
    Measure(p + "values", values);
    {
        long long fewest = -1;
        for (int i = 0; i < 3; ++i) {
            const long long datagrams = UdpDatagramsSent();
            values();
            const long long n = (UdpDatagramsSent() - datagrams) / 2;
            fewest = fewest < 0 ? n : std::min(fewest, n);
        }
        Row((p + "round_trips_per_value").c_str(), static_cast<double>(fewest) / std::max<std::size_t>(readable.size(), 1),
            "requests");
    }
    std::string text;
    Measure(p + "settings_save", [&] { SaveSettings(camera, &text); });
    Measure(p + "settings_load", [&] { LoadSettings(camera, text); });
    Row((p + "settings_lines").c_str(), static_cast<double>(std::count(text.begin(), text.end(), '\n')), "lines");
    camera->Close();

    // What one arv-tool run does: connect, download the node map, walk it (and read every value).
    Measure(p + "open_tree_close", [&] {
        camera->Open();
        tree();
        camera->Close();
    }, false);
    Measure(p + "open_tree_values_close", [&] {
        camera->Open();
        tree();
        values();
        camera->Close();
    }, false);
    std::vector<double> features, all;
    for (int i = 0; i < kRounds; ++i) {
        features.push_back(ArvTool(address, "features"));
        all.push_back(ArvTool(address, "values"));
    }
    Row((p + "arv_tool_features").c_str(), Median(features), "ns");
    Row((p + "arv_tool_values").c_str(), Median(all), "ns");
}

} // namespace

int main()
{
    const char* cameras = std::getenv("CORVANE2_FAKE_CAMERAS");
    if (cameras == nullptr || *cameras == '\0' || std::getenv("CORVANE2_PRIVATE_NETWORK") == nullptr) {
        std::fprintf(stderr, "bench-features: run through tools/private-network with a fake camera\n");
        return 1;
    }
    const std::string first(cameras, std::strcspn(cameras, "= "));
    Bench("stock", first);

    // The project's own GenICam file, on a camera started here.
    const char* xml = std::getenv("CORVANE2_FEATURE_XML");
    if (xml == nullptr)
        return 0;
    const pid_t fake = Spawn({"arv-fake-gv-camera-0.8", "-i", "127.0.0.3", "-s", "C2-BENCH-FEAT", "-g", xml}, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Bench("own", "127.0.0.3");
    if (fake > 0) {
        kill(fake, SIGKILL);
        waitpid(fake, nullptr, 0);
    }
    return 0;
}
