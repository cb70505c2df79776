// bench-genicam: a real GenICam camera (the fake GigE Vision camera that tools/private-network
// starts, the first of CORVANE2_FAKE_CAMERAS) through the camera library and the control dialog,
// beside Aravis's own viewer on the same camera. Measures:
//   - discovery: DiscoverCameras until the camera is listed (one search);
//   - open: Open + Close of the camera (median of rounds), and the first frame after
//     StartAcquisition (median of rounds);
//   - GrabFrame cost per megabyte of a 1280x960 Mono8 frame (a new frame waiting at each grab);
//   - the control dialog's preview on the camera streaming 1280x960 Mono8 at 60 fps: frames
//     painted per second (DAMAGE bursts inside the preview) and the process's CPU, against
//     arv-viewer-0.8 showing the same stream (DAMAGE bursts inside its window, its CPU from
//     /proc), in interleaved rounds.
// Prints "<name> TAB <value> TAB <unit>" rows for run-benchmarks.sh. Needs DISPLAY, xdotool and
// the private network.
#include "BenchClock.h"
#include "ControlDialogLayout.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2Camera/Cameras.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Corvane2Bench::CpuNow;
using Corvane2Bench::kControlDialogHeight;
using Corvane2Bench::kControlDialogWidth;
using Corvane2Bench::kPreviewHeight;
using Corvane2Bench::kPreviewWidth;
using Corvane2Bench::kPreviewX;
using Corvane2Bench::kPreviewY;
using Corvane2Bench::Now;
using Corvane2Bench::Row;

constexpr long long kMs = 1000000;
constexpr const char* kTitle = "corvane2 bench genicam";
constexpr long long kBurstGapMs = 5;     // rectangles closer than this belong to one frame
constexpr int kMinFrameArea = 20000;     // smaller rectangles are labels, not pictures
constexpr std::uint32_t kWidth = 1280, kHeight = 960;
constexpr double kStreamRate = 60.0;
constexpr long long kMeasureMs = 5000;
constexpr int kRounds = 2;

// CPU time (ns) of another process so far, from /proc/<pid>/stat.
long long CpuOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::atoll(field.c_str());
        if (i == 15) {
            stime = std::atoll(field.c_str());
            break;
        }
    }
    return (utime + stime) * (1000000000LL / sysconf(_SC_CLK_TCK));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The screen rectangle whose DAMAGE bursts count as painted frames.
struct Area {
    int x = -1, y = -1, width = 0, height = 0;
};

struct Watch {
    Display* display = nullptr;
    int damageEvent = 0;
    Area area;
    long long last = 0;  // the server's time (ms) of the last counted rectangle
};

// Reads pending X events; returns how many frames (bursts of large rectangles) started inside
// the area.
int Pump(Watch& s)
{
    int frames = 0;
    while (XPending(s.display) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        if (event.type != s.damageEvent + XDamageNotify || s.area.x < 0)
            continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const XRectangle& r = damage.area;
        const bool inside = r.x >= s.area.x && r.y >= s.area.y &&
                            r.x + r.width <= s.area.x + s.area.width &&
                            r.y + r.height <= s.area.y + s.area.height &&
                            r.width * r.height >= kMinFrameArea;
        if (!inside)
            continue;
        const long long when = static_cast<long long>(damage.timestamp);
        if (when - s.last > kBurstGapMs)
            ++frames;
        s.last = when;
    }
    return frames;
}

int PumpFor(Watch& s, long long ms)
{
    int frames = 0;
    const long long end = Now() + ms * kMs;
    while (Now() < end) {
        frames += Pump(s);
        pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
        poll(&fd, 1, 2);
    }
    return frames;
}

// The geometry of the visible window with exactly this title, through xdotool.
bool FindWindow(const char* title, Area* area, int waitMs)
{
    const std::string command = std::string("timeout ") + std::to_string(waitMs / 1000 + 1) +
                                " xdotool search --sync --onlyvisible --name '^" + title +
                                "$' getwindowgeometry --shell 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char line[128];
    Area found;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::sscanf(line, "X=%d", &found.x);
        std::sscanf(line, "Y=%d", &found.y);
        std::sscanf(line, "WIDTH=%d", &found.width);
        std::sscanf(line, "HEIGHT=%d", &found.height);
    }
    ::pclose(pipe);
    if (found.x < 0 || found.width <= 0)
        return false;
    *area = found;
    return true;
}

bool Click(const Area& window, int dx, int dy)
{
    const std::string command = "timeout 10 xdotool mousemove " + std::to_string(window.x + dx) +
                                " " + std::to_string(window.y + dy) + " click 1";
    return std::system(command.c_str()) == 0;
}

struct Figures {
    double painted = 0.0;  // frames per second
    double cpu = 0.0;      // per cent of one core
    double stream = 0.0;   // frames per second the camera delivered (ours only)
};

// The control dialog on the camera while it streams.
Figures DialogRound(Watch& s, Corvane2::CameraBase& camera)
{
    Figures f;
    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(kTitle);
    dialog.Connect(&camera);
    dialog.Show();
    Area window;
    if (!FindWindow(kTitle, &window, 20000) || window.width != kControlDialogWidth ||
        window.height != kControlDialogHeight) {
        std::fprintf(stderr, "bench-genicam: the control dialog was not shown\n");
        std::exit(1);
    }
    s.area = {window.x + kPreviewX + 1, window.y + kPreviewY + 1, kPreviewWidth - 2,
              kPreviewHeight - 2};
    if (camera.StartAcquisition() != Corvane2::CameraStatus::Ok) {
        std::fprintf(stderr, "bench-genicam: the camera does not acquire\n");
        std::exit(1);
    }
    PumpFor(s, 1500);  // the preview gets going
    const std::uint64_t delivered0 = camera.GetFrameCount();
    const long long wall0 = Now(), cpu0 = CpuNow();
    const int frames = PumpFor(s, kMeasureMs);
    const long long wall = Now() - wall0, cpu = CpuNow() - cpu0;
    const std::uint64_t delivered = camera.GetFrameCount() - delivered0;
    f.painted = frames * 1e9 / static_cast<double>(wall);
    f.cpu = 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
    f.stream = static_cast<double>(delivered) * 1e9 / static_cast<double>(wall);
    camera.StopAcquisition();
    dialog.Hide();
    dialog.Disconnect();
    s.area = Area{};
    PumpFor(s, 200);
    return f;
}

// arv-viewer-0.8 on the same camera: its list's row for the camera, then its play button.
Figures ViewerRound(Watch& s, const std::string& serial)
{
    Figures f;
    std::vector<std::string> args = {"arv-viewer-0.8"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench-genicam: cannot start arv-viewer-0.8\n");
        std::exit(1);
    }
    Area window;
    if (!FindWindow("Aravis Viewer", &window, 20000)) {
        std::fprintf(stderr, "bench-genicam: arv-viewer-0.8 showed no window\n");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::exit(1);
    }
    PumpFor(s, 2500);  // its own search for cameras (a second) and the list
    // The list holds Aravis's in-process fake camera first, then the network camera (the only
    // one in this namespace); selecting it opens the settings below the list, with the play
    // button at the list's bottom left.
    Click(window, 150, 117);
    PumpFor(s, 500);
    Click(window, 78, 276);
    PumpFor(s, 2500);  // the stream gets going; the window takes the camera's name and grows
    // Nothing else is on the screen now: every large rectangle is the viewer's picture.
    s.area = {0, 0, DisplayWidth(s.display, DefaultScreen(s.display)),
              DisplayHeight(s.display, DefaultScreen(s.display))};
    const long long wall0 = Now(), cpu0 = CpuOf(pid);
    const int frames = PumpFor(s, kMeasureMs);
    const long long wall = Now() - wall0, cpu = CpuOf(pid) - cpu0;
    f.painted = frames * 1e9 / static_cast<double>(wall);
    f.cpu = 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
    s.area = Area{};
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    (void)serial;
    PumpFor(s, 3000);  // the camera notices that the viewer has gone (its heartbeat ends)
    return f;
}

} // namespace

int main()
{
    const char* fakes = std::getenv("CORVANE2_FAKE_CAMERAS");
    if (std::getenv("CORVANE2_PRIVATE_NETWORK") == nullptr || fakes == nullptr || *fakes == '\0') {
        std::fprintf(stderr, "bench-genicam: run through tools/private-network --camera ...\n");
        return 1;
    }
    const std::string first = std::string(fakes).substr(0, std::string(fakes).find(' '));
    const std::string address = first.substr(0, first.find('='));
    const std::string serial = first.substr(first.find('=') + 1);

    Watch s;
    s.display = XOpenDisplay(nullptr);
    int damageError = 0;
    if (s.display == nullptr || !XDamageQueryExtension(s.display, &s.damageEvent, &damageError)) {
        std::fprintf(stderr, "bench-genicam: no display with the DAMAGE extension\n");
        return 1;
    }
    XDamageCreate(s.display, DefaultRootWindow(s.display), XDamageReportRawRectangles);
    XSync(s.display, False);
    try {
        // Discovery: one search, until the camera is listed.
        const long long search0 = Now();
        Corvane2Camera::DiscoverCameras(5000);
        const long long search = Now() - search0;
        Corvane2::CameraBase* camera = nullptr;
        for (std::size_t i = 0; i < Corvane2Camera::CameraCount(); ++i)
            if (address == Corvane2Camera::CameraAddress(Corvane2Camera::CameraAt(i)))
                camera = Corvane2Camera::CameraAt(i);
        if (camera == nullptr) {
            std::fprintf(stderr, "bench-genicam: no camera found at %s\n", address.c_str());
            return 1;
        }
        Row("genicam/discovery", static_cast<double>(search), "ns");

        std::vector<double> opens;
        for (int i = 0; i < 10; ++i) {
            const long long t0 = Now();
            if (camera->Open() != Corvane2::CameraStatus::Ok) {
                std::fprintf(stderr, "bench-genicam: Open failed\n");
                return 1;
            }
            opens.push_back(static_cast<double>(Now() - t0));
            camera->Close();
        }
        Row("genicam/open", Median(opens), "ns");

        camera->Open();
        if (camera->SetWidth(kWidth) != Corvane2::CameraStatus::Ok ||
            camera->SetHeight(kHeight) != Corvane2::CameraStatus::Ok ||
            camera->SetPixelFormat(Corvane2::PixelFormat::Mono8) != Corvane2::CameraStatus::Ok ||
            camera->SetFrameRate(kStreamRate) != Corvane2::CameraStatus::Ok) {
            std::fprintf(stderr, "bench-genicam: cannot set 1280x960 Mono8 at 60 fps\n");
            return 1;
        }
        std::vector<unsigned char> frame(camera->GetPayloadSize());
        std::vector<double> firsts;
        for (int i = 0; i < 5; ++i) {
            const long long t0 = Now();
            camera->StartAcquisition();
            if (camera->GrabFrame(frame.data(), frame.size(), 3000) != Corvane2::CameraStatus::Ok) {
                std::fprintf(stderr, "bench-genicam: no first frame\n");
                return 1;
            }
            firsts.push_back(static_cast<double>(Now() - t0));
            camera->StopAcquisition();
        }
        Row("genicam/first_frame", Median(firsts), "ns");

        camera->StartAcquisition();
        camera->GrabFrame(frame.data(), frame.size(), 3000);
        // GrabFrame hands out each frame once: each grab is timed with a new frame already
        // waiting (two frame periods after the last grab), so that the row is the cost of
        // handing a frame out, not the wait for the camera.
        std::vector<double> perMegabyte;
        for (int round = 0; round < 9; ++round) {
            constexpr int kGrabs = 20;
            long long spent = 0;
            for (int i = 0; i < kGrabs; ++i) {
                const long long settle = Now() + static_cast<long long>(2e9 / kStreamRate);
                while (Now() < settle)
                    poll(nullptr, 0, 1);
                const long long t0 = Now();
                camera->GrabFrame(frame.data(), frame.size(), 1000);
                spent += Now() - t0;
            }
            const double megabytes = kGrabs * static_cast<double>(frame.size()) / 1e6;
            perMegabyte.push_back(static_cast<double>(spent) / megabytes);
        }
        // The stream alone (Aravis's receiving thread and the library's frame slot), no dialog.
        {
            const long long wall0 = Now(), cpu0 = CpuNow();
            PumpFor(s, 3000);
            Row("genicam/stream_only/cpu",
                100.0 * static_cast<double>(CpuNow() - cpu0) / static_cast<double>(Now() - wall0), "%");
        }
        camera->StopAcquisition();
        Row("genicam/grab_per_megabyte", Median(perMegabyte), "ns");

        // Interleaved: the dialog, then the viewer, each with the camera to itself.
        std::vector<double> painted, cpu, stream, viewerPainted, viewerCpu;
        for (int round = 0; round < kRounds; ++round) {
            // The viewer's control of the camera ends with its heartbeat: wait for the camera.
            Corvane2::CameraStatus opened = camera->Open();
            for (int attempt = 0; attempt < 20 && opened != Corvane2::CameraStatus::Ok; ++attempt) {
                PumpFor(s, 500);
                opened = camera->Open();
            }
            if (opened != Corvane2::CameraStatus::Ok) {
                std::fprintf(stderr, "bench-genicam: cannot open the camera again (status %d)\n",
                             static_cast<int>(opened));
                return 1;
            }
            camera->SetFrameRate(kStreamRate);  // whatever the viewer left
            const Figures ours = DialogRound(s, *camera);
            camera->Close();
            painted.push_back(ours.painted);
            cpu.push_back(ours.cpu);
            stream.push_back(ours.stream);
            const Figures theirs = ViewerRound(s, serial);
            viewerPainted.push_back(theirs.painted);
            viewerCpu.push_back(theirs.cpu);
            std::fprintf(stderr, "round %d: stream %.1f fps, dialog %.1f fps %.1f %% CPU, viewer %.1f fps %.1f %% CPU\n",
                         round, ours.stream, ours.painted, ours.cpu, theirs.painted, theirs.cpu);
        }
        auto mean = [](const std::vector<double>& v) {
            double sum = 0.0;
            for (double x : v)
                sum += x;
            return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
        };
        Row("genicam/stream/frames_per_second", mean(stream), "fps");
        Row("genicam/preview/frames_per_second", mean(painted), "fps");
        Row("genicam/preview/cpu", mean(cpu), "%");
        Row("genicam/viewer/frames_per_second", mean(viewerPainted), "fps");
        Row("genicam/viewer/cpu", mean(viewerCpu), "%");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-genicam: %s\n", error.what());
        return 1;
    }
    return 0;
}
