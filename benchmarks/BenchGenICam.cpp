// bench-genicam: a real GenICam camera (the fake GigE Vision camera that tools/private-network
// starts, the first of CORVANE2_FAKE_CAMERAS) through the camera library and the control dialog,
// beside Aravis's own viewer on the same camera. Measures:
//   - discovery: DiscoverCameras until the camera is listed (one search);
//   - open: Open + Close of the camera (median of rounds), and the first frame after
//     StartAcquisition at 1280x960 Mono8, 60 fps (median of rounds);
//   - GrabFrame cost per megabyte of a 1280x960 Mono8 frame (a new frame waiting at each grab);
//   - the control dialog's preview on the camera streaming its largest frame (2048x2048) at its
//     highest rate in Mono8, Mono16 and BayerRG8: frames painted per second (DAMAGE bursts
//     inside the preview) against the frames the camera library received meanwhile, and the
//     process's CPU; against arv-viewer-0.8 showing the same stream (DAMAGE bursts anywhere on
//     the screen, its CPU from /proc, the stream's rate from the bytes sent on loopback meanwhile,
//     per frame as in the dialog's rounds), in interleaved rounds, medians;
//   - polling: control requests (GVCP round trips, UDP datagrams sent in the namespace / 2) per
//     second while the dialog is shown on the open camera without acquiring, with each of its
//     pages selected in turn, against the camera open with no dialog (the library's heartbeat);
//   - the "All features" page: time from the click on its tab to the page painted with its tree
//     filled (the last DAMAGE rectangle inside the tab control before the screen there stays
//     quiet, the tree then holding the camera's features), the first time after Open and the
//     median of rounds switching away and back; on the fake camera with its stock GenICam file
//     and on one started here on 127.0.0.3 with CORVANE2_FEATURE_XML (if set).
// Prints "<name> TAB <value> TAB <unit>" rows for run-benchmarks.sh. Needs DISPLAY, xdotool and
// the private network. Arguments, if any, choose the parts after the GrabFrame figures: mono8,
// mono16, bayer_rg8, polling, all_features.
#include "BenchClock.h"
#include "../tests/support/NetworkCounters.h"
#include "ControlDialogLayout.h"
#ifdef CORVANE2_BENCH_DIALOG_PROBE
#include "DialogProbe.h"
#endif

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2Camera/Cameras.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#ifdef CORVANE2_BENCH_DIALOG_PROBE
#include <X11/extensions/XTest.h>
#endif

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cctype>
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
using Corvane2Test::LoopbackBytesSent;
using Corvane2Bench::Row;
using Corvane2Test::UdpDatagramsSent;

constexpr long long kMs = 1000000;
constexpr const char* kTitle = "corvane2 bench genicam";
constexpr long long kBurstGapMs = 5;     // rectangles closer than this belong to one frame
constexpr int kMinFrameArea = 20000;     // smaller rectangles are labels, not pictures
constexpr std::uint32_t kWidth = 1280, kHeight = 960;
constexpr double kStreamRate = 60.0;
constexpr long long kMeasureMs = 5000;
constexpr int kRounds = 3;
// The fake camera's largest frame, and the top of its AcquisitionFrameRate range: asked for that
// rate, it streams as fast as it makes frames.
constexpr std::uint32_t kLargest = 2048;
constexpr double kHighestRate = 1000.0;

struct Stream {
    const char* name;  // in the row names
    Corvane2::PixelFormat format;
};
constexpr Stream kStreams[] = {{"mono8", Corvane2::PixelFormat::Mono8},
                               {"mono16", Corvane2::PixelFormat::Mono16},
                               {"bayer_rg8", Corvane2::PixelFormat::BayerRG8}};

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
    double bytes = 0.0;    // bytes per second sent on loopback (the stream, mostly)
};

// The control dialog on the camera while it streams.
Figures DialogRound(Watch& s, Corvane2::CameraBase& camera)
{
    Figures f;
    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(kTitle);
    dialog.Connect(&camera);
    dialog.Show();
    // The previous round's dialog, closed, may still be listed for a moment: until the window
    // found has the dialog's first size.
    Area window;
    bool shown = false;
    for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
        shown = FindWindow(kTitle, &window, 2000) && window.width == kControlDialogWidth &&
                window.height == kControlDialogHeight;
        if (!shown)
            PumpFor(s, 200);
    }
    if (!shown) {
        std::fprintf(stderr, "bench-genicam: the control dialog was not shown (found %dx%d)\n", window.width,
                     window.height);
        std::exit(1);
    }
    s.area = {window.x + kPreviewX, window.y + kPreviewY, kPreviewWidth, kPreviewHeight};
    if (camera.StartAcquisition() != Corvane2::CameraStatus::Ok) {
        std::fprintf(stderr, "bench-genicam: the camera does not acquire\n");
        std::exit(1);
    }
    PumpFor(s, 1500);  // the preview gets going
    const std::uint64_t delivered0 = camera.GetFrameCount();
    const long long bytes0 = LoopbackBytesSent();
    const long long wall0 = Now(), cpu0 = CpuNow();
    const int frames = PumpFor(s, kMeasureMs);
    const long long wall = Now() - wall0, cpu = CpuNow() - cpu0;
    const std::uint64_t delivered = camera.GetFrameCount() - delivered0;
    f.bytes = static_cast<double>(LoopbackBytesSent() - bytes0) * 1e9 / static_cast<double>(wall);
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
Figures ViewerRound(Watch& s)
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
    const long long bytes0 = LoopbackBytesSent();
    const long long wall0 = Now(), cpu0 = CpuOf(pid);
    const int frames = PumpFor(s, kMeasureMs);
    const long long wall = Now() - wall0, cpu = CpuOf(pid) - cpu0;
    f.bytes = static_cast<double>(LoopbackBytesSent() - bytes0) * 1e9 / static_cast<double>(wall);
    f.painted = frames * 1e9 / static_cast<double>(wall);
    f.cpu = 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
    s.area = Area{};
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    PumpFor(s, 3000);  // the camera notices that the viewer has gone (its heartbeat ends)
    return f;
}


// Opens the camera; the viewer's control of it ends only with its heartbeat, so this waits.
void OpenAgain(Watch& s, Corvane2::CameraBase& camera)
{
    Corvane2::CameraStatus opened = camera.Open();
    for (int attempt = 0; attempt < 20 && opened != Corvane2::CameraStatus::Ok; ++attempt) {
        PumpFor(s, 500);
        opened = camera.Open();
    }
    if (opened != Corvane2::CameraStatus::Ok) {
        std::fprintf(stderr, "bench-genicam: cannot open the camera again (status %d)\n",
                     static_cast<int>(opened));
        std::exit(1);
    }
}

// The dialog and the viewer on the camera streaming its largest frame in that format at its
// highest rate, taking turns, each with the camera to itself.
void PreviewAgainstViewer(Watch& s, Corvane2::CameraBase& camera, const Stream& stream)
{
    std::vector<double> painted, cpu, delivered, viewerPainted, viewerCpu, viewerStream;
    for (int round = 0; round < kRounds; ++round) {
        OpenAgain(s, camera);
        // Set again each round: whatever the viewer left.
        if (camera.SetWidth(kLargest) != Corvane2::CameraStatus::Ok ||
            camera.SetHeight(kLargest) != Corvane2::CameraStatus::Ok ||
            camera.SetPixelFormat(stream.format) != Corvane2::CameraStatus::Ok ||
            camera.SetFrameRate(kHighestRate) != Corvane2::CameraStatus::Ok) {
            std::fprintf(stderr, "bench-genicam: cannot set %ux%u %s at %.0f fps\n", kLargest, kLargest,
                         stream.name, kHighestRate);
            std::exit(1);
        }
        const Figures ours = DialogRound(s, camera);
        camera.Close();
        painted.push_back(ours.painted);
        cpu.push_back(ours.cpu);
        delivered.push_back(ours.stream);
        const Figures theirs = ViewerRound(s);
        viewerPainted.push_back(theirs.painted);
        viewerCpu.push_back(theirs.cpu);
        // The same stream sends the same bytes per frame to either receiver.
        const double bytesPerFrame = ours.stream > 0 ? ours.bytes / ours.stream : 0.0;
        viewerStream.push_back(bytesPerFrame > 0 ? theirs.bytes / bytesPerFrame : 0.0);
        std::fprintf(stderr,
                     "%s round %d: stream %.1f fps, dialog %.1f fps %.1f %% CPU; viewer's stream %.1f fps, "
                     "viewer %.1f fps %.1f %% CPU\n",
                     stream.name, round, ours.stream, ours.painted, ours.cpu, viewerStream.back(), theirs.painted,
                     theirs.cpu);
    }
    const std::string p = std::string("genicam/") + stream.name + "/";
    Row((p + "stream/frames_per_second").c_str(), Median(delivered), "fps");
    Row((p + "preview/frames_per_second").c_str(), Median(painted), "fps");
    Row((p + "preview/cpu").c_str(), Median(cpu), "%");
    Row((p + "viewer/stream/frames_per_second").c_str(), Median(viewerStream), "fps");
    Row((p + "viewer/frames_per_second").c_str(), Median(viewerPainted), "fps");
    Row((p + "viewer/cpu").c_str(), Median(viewerCpu), "%");
}

// Control requests per second over kMeasureMs (every datagram in the namespace is one half of a
// GVCP round trip while nothing streams).
double RequestsPerSecond(Watch& s)
{
    const long long datagrams0 = UdpDatagramsSent();
    const long long wall0 = Now();
    PumpFor(s, kMeasureMs);
    return static_cast<double>(UdpDatagramsSent() - datagrams0) / 2.0 * 1e9 / static_cast<double>(Now() - wall0);
}

#ifdef CORVANE2_BENCH_DIALOG_PROBE
// A page's tab text as a row name: "Exposure and gain" -> "exposure_and_gain".
std::string RowName(const std::string& text)
{
    std::string name;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}
#endif

// The dialog's polling on the open camera, not acquiring: the camera alone first (the library's
// heartbeat), then the dialog with each of its pages selected.
void Polling(Watch& s, Corvane2::CameraBase& camera)
{
    OpenAgain(s, camera);
    // The viewer, ended, left the camera streaming: stopped, so that only requests are counted.
    camera.StartAcquisition();
    camera.StopAcquisition();
    PumpFor(s, 1000);
    Row("genicam/polling/camera_only/requests_per_second", RequestsPerSecond(s), "requests");
    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(kTitle);
    dialog.Connect(&camera);
    dialog.Show();
    Area window;
    if (!FindWindow(kTitle, &window, 20000)) {
        std::fprintf(stderr, "bench-genicam: the control dialog was not shown\n");
        std::exit(1);
    }
    PumpFor(s, 1500);  // opened, first values read
    Row("genicam/polling/dialog/requests_per_second", RequestsPerSecond(s), "requests");
#ifdef CORVANE2_BENCH_DIALOG_PROBE
    std::istringstream tabs(GuiTest::TabTexts(kTitle, "settings"));
    std::string text;
    for (int index = 0; std::getline(tabs, text); ++index) {
        if (!GuiTest::ClickTab(kTitle, "settings", index)) {
            std::fprintf(stderr, "bench-genicam: cannot select the page \"%s\"\n", text.c_str());
            std::exit(1);
        }
        PumpFor(s, 1000);  // the page is painted, its first reads are done
        const double rate = RequestsPerSecond(s);
        Row(("genicam/polling/page/" + RowName(text) + "/requests_per_second").c_str(), rate, "requests");
        std::fprintf(stderr, "polling, page \"%s\": %.1f requests/s\n", text.c_str(), rate);
    }
#endif
    dialog.Hide();
    dialog.Disconnect();
    camera.Close();
}

#ifdef CORVANE2_BENCH_DIALOG_PROBE
constexpr int kPaintRounds = 5;
constexpr long long kQuietMs = 300;        // no DAMAGE this long inside the area: painted
constexpr long long kPaintTimeoutMs = 10000;

// A click at the screen point through XTest on this connection, so that the clock starts when
// the server has the click (no helper process in between). Returns Now() at that moment.
long long ClickNow(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
    XSync(display, False);
    poll(nullptr, 0, 50);  // the pointer is over the tab before the button goes down
    const long long t0 = Now();
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    return t0;
}

// Time (ns) from t0 to the last DAMAGE rectangle inside the area before kQuietMs without any;
// -1 when nothing was painted within kPaintTimeoutMs.
long long PaintedAfter(Watch& s, long long t0)
{
    long long last = -1;
    const long long end = t0 + kPaintTimeoutMs * kMs;
    while (Now() < end) {
        while (XPending(s.display) > 0) {
            XEvent event;
            XNextEvent(s.display, &event);
            if (event.type != s.damageEvent + XDamageNotify)
                continue;
            const XRectangle& r = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            if (r.x + r.width > s.area.x && r.x < s.area.x + s.area.width && r.y + r.height > s.area.y &&
                r.y < s.area.y + s.area.height)
                last = Now();
        }
        if (last >= 0 && Now() - last >= kQuietMs * kMs)
            return last - t0;
        pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
        poll(&fd, 1, 1);
    }
    return -1;
}

// The feature tree's nodes that are features or categories (not a placeholder line).
std::size_t FeatureNodes()
{
    std::size_t count = 0;
    for (const GuiTest::TreeNodeState& node : GuiTest::TreeNodes(kTitle, "featureTree"))
        if (!node.name.empty())
            ++count;
    return count;
}

// Clicks the tab and waits for the page painted with its tree filled; ns from the click.
double AllFeaturesPainted(Watch& s, int tab)
{
    const std::optional<GuiTest::Rect> r = GuiTest::TabRect(kTitle, "settings", tab);
    if (!r) {
        std::fprintf(stderr, "bench-genicam: no \"All features\" tab\n");
        std::exit(1);
    }
    const long long t0 = ClickNow(s.display, r->x + r->width / 2, r->y + r->height / 2);
    long long painted = PaintedAfter(s, t0);
    // Painted while the tree still said it was reading: until it is filled and painted again.
    while (painted >= 0 && FeatureNodes() == 0) {
        const long long more = PaintedAfter(s, t0 + painted);
        painted = more < 0 ? -1 : painted + more;
    }
    if (painted < 0) {
        const std::vector<GuiTest::TreeNodeState> shown = GuiTest::TreeNodes(kTitle, "featureTree");
        std::fprintf(stderr, "bench-genicam: the \"All features\" page was not painted with its tree filled (it shows \"%s\")\n",
                     shown.empty() ? "" : shown.front().text.c_str());
        std::exit(1);
    }
    return static_cast<double>(painted);
}

// The "All features" page on the open camera with the dialog shown on its first page: the first
// click after Open, then rounds switching to the first page and back.
void AllFeatures(Watch& s, Corvane2::CameraBase& camera, const char* which)
{
    OpenAgain(s, camera);
    camera.StartAcquisition();  // whatever an earlier part left streaming ends
    camera.StopAcquisition();
    // An earlier part's dialog, closed, may still be listed for a moment: the probe and the
    // clicks must reach this one.
    Area window;
    for (int attempt = 0; attempt < 10 && FindWindow(kTitle, &window, 500); ++attempt)
        PumpFor(s, 300);
    Corvane2::CameraControlDlg dialog;
    dialog.SetTitle(kTitle);
    dialog.Connect(&camera);
    dialog.Show();
    if (!FindWindow(kTitle, &window, 20000)) {
        std::fprintf(stderr, "bench-genicam: the control dialog was not shown\n");
        std::exit(1);
    }
    PumpFor(s, 1500);  // opened, the first page's values read
    int tab = -1;
    std::istringstream tabs(GuiTest::TabTexts(kTitle, "settings"));
    std::string text;
    for (int index = 0; std::getline(tabs, text); ++index)
        if (text == "All features")
            tab = index;
    const std::optional<GuiTest::ControlState> settings = GuiTest::Probe(kTitle, "settings");
    if (tab < 0 || !settings) {
        std::fprintf(stderr, "bench-genicam: the dialog has no \"All features\" page\n");
        std::exit(1);
    }
    // The dialog opens on the page chosen last (an earlier part's may have been this one).
    if (!GuiTest::ClickTab(kTitle, "settings", 0)) {
        std::fprintf(stderr, "bench-genicam: cannot select the first page\n");
        std::exit(1);
    }
    PumpFor(s, 1000);
    s.area = {settings->screen.x, settings->screen.y, settings->screen.width, settings->screen.height};
    const double first = AllFeaturesPainted(s, tab);
    const std::size_t nodes = FeatureNodes();
    std::vector<double> again;
    for (int round = 0; round < kPaintRounds; ++round) {
        if (!GuiTest::ClickTab(kTitle, "settings", 0)) {
            std::fprintf(stderr, "bench-genicam: cannot select the first page\n");
            std::exit(1);
        }
        PumpFor(s, 1000);
        again.push_back(AllFeaturesPainted(s, tab));
    }
    s.area = Area{};
    std::fprintf(stderr, "all features, %s: %zu nodes, first %.1f ms, again", which, nodes, first / 1e6);
    for (double t : again)
        std::fprintf(stderr, " %.1f", t / 1e6);
    std::fprintf(stderr, " ms\n");
    const std::string p = std::string("genicam/all_features/") + which + "/";
    Row((p + "first_painted").c_str(), first, "ns");
    Row((p + "painted").c_str(), Median(again), "ns");
    Row((p + "nodes").c_str(), static_cast<double>(nodes), "nodes");
    dialog.Hide();
    dialog.Disconnect();
    camera.Close();
    PumpFor(s, 200);
}

// A fake camera with the project's own GenICam file on 127.0.0.3, found by a second search.
void AllFeaturesOwn(Watch& s, const char* xml)
{
    std::vector<std::string> args = {"arv-fake-gv-camera-0.8", "-i", "127.0.0.3", "-s", "C2-BENCH-ALLF", "-g", xml};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "bench-genicam: cannot start arv-fake-gv-camera-0.8\n");
        std::exit(1);
    }
    PumpFor(s, 500);
    Corvane2Camera::DiscoverCameras(5000);
    Corvane2::CameraBase* own = nullptr;
    for (std::size_t i = 0; i < Corvane2Camera::CameraCount(); ++i)
        if (std::string("127.0.0.3") == Corvane2Camera::CameraAddress(Corvane2Camera::CameraAt(i)))
            own = Corvane2Camera::CameraAt(i);
    if (own == nullptr) {
        std::fprintf(stderr, "bench-genicam: no camera found at 127.0.0.3 (tools/private-network --address 127.0.0.3)\n");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::exit(1);
    }
    AllFeatures(s, *own, "own");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // Arguments: the parts to run (mono8, mono16, bayer_rg8, polling, all_features); all without any.
    auto wanted = [&](const char* part) {
        if (argc < 2)
            return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], part) == 0)
                return true;
        return false;
    };
    const char* fakes = std::getenv("CORVANE2_FAKE_CAMERAS");
    if (std::getenv("CORVANE2_PRIVATE_NETWORK") == nullptr || fakes == nullptr || *fakes == '\0') {
        std::fprintf(stderr, "bench-genicam: run through tools/private-network --camera ...\n");
        return 1;
    }
    const std::string first = std::string(fakes).substr(0, std::string(fakes).find(' '));
    const std::string address = first.substr(0, first.find('='));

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

        // First of the dialog parts: a later dialog on the same camera object shows "Not
        // connected." on this page.
#ifdef CORVANE2_BENCH_DIALOG_PROBE
        if (wanted("all_features")) {
            AllFeatures(s, *camera, "stock");
            if (const char* xml = std::getenv("CORVANE2_FEATURE_XML"))
                AllFeaturesOwn(s, xml);
        }
#endif
        for (const Stream& stream : kStreams)
            if (wanted(stream.name))
                PreviewAgainstViewer(s, *camera, stream);
        if (wanted("polling"))
            Polling(s, *camera);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-genicam: %s\n", error.what());
        return 1;
    }
    return 0;
}
