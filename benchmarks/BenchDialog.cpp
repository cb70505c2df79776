// bench-dialog: the real control dialog while it acquires, from the staged WinForms layout.
// Connects the first simulated camera, shows the dialog modeless, starts the acquisition, and
// measures:
//   - preview: frames painted into the preview (DAMAGE rectangles inside the preview's area, one
//     frame per burst), their mean interval, and the process's CPU time over the same seconds;
//   - IsVisible: nanoseconds per call from this thread while the preview runs (median of rounds).
// Prints "<name> TAB <value> TAB <unit>" rows for run-benchmarks.sh. Needs DISPLAY.
#include "BenchClock.h"
#include "ControlDialogLayout.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2Camera/SimulatedCameras.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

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
constexpr const char* kTitle = "corvane2 bench dialog";
constexpr long long kBurstGapMs = 10;  // rectangles closer than this belong to one frame

struct Watch {
    Display* display = nullptr;
    int damageEvent = 0;
    int x = -1, y = -1;  // the dialog's origin, once mapped
};

// Reads pending X events; returns how many new preview frames (bursts) started. lastPreview is
// the X server's time (ms) of the last preview rectangle.
int Pump(Watch& s, long long& lastPreview)
{
    int frames = 0;
    while (XPending(s.display) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        if (event.type == MapNotify && s.x < 0) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(s.display, event.xmap.window, &a) != 0 &&
                a.width == kControlDialogWidth && a.height == kControlDialogHeight) {
                s.x = a.x;
                s.y = a.y;
            }
        } else if (event.type == s.damageEvent + XDamageNotify && s.x >= 0) {
            const XRectangle& r = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            const int px = s.x + kPreviewX, py = s.y + kPreviewY;
            const bool inside = r.x >= px && r.y >= py && r.x + r.width <= px + kPreviewWidth &&
                                r.y + r.height <= py + kPreviewHeight && r.width * r.height >= 1000;
            if (inside) {
                // The server's time stamp: events read late still fall into their own bursts.
                const long long when = static_cast<long long>(
                    reinterpret_cast<const XDamageNotifyEvent&>(event).timestamp);
                if (when - lastPreview > kBurstGapMs) {
                    ++frames;
                }
                lastPreview = when;
            }
        }
    }
    return frames;
}

void PumpFor(Watch& s, long long ms, int* frames, long long& lastPreview)
{
    const long long end = Now() + ms * kMs;
    while (Now() < end) {
        const int n = Pump(s, lastPreview);
        if (frames != nullptr) {
            *frames += n;
        }
        pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
        poll(&fd, 1, 2);
    }
}

} // namespace

int main()
{
    Watch s;
    s.display = XOpenDisplay(nullptr);
    int damageError = 0;
    if (s.display == nullptr || !XDamageQueryExtension(s.display, &s.damageEvent, &damageError)) {
        std::fprintf(stderr, "bench-dialog: no display with the DAMAGE extension\n");
        return 1;
    }
    const ::Window root = DefaultRootWindow(s.display);
    XSelectInput(s.display, root, SubstructureNotifyMask);
    XDamageCreate(s.display, root, XDamageReportRawRectangles);
    XSync(s.display, False);
    try {
        Corvane2::CameraBase* camera = Corvane2Camera::SimulatedCamera(0);
        Corvane2::CameraControlDlg dialog;
        dialog.SetTitle(kTitle);
        dialog.Connect(camera);
        dialog.Show();
        long long lastPreview = 0;
        PumpFor(s, 1000, nullptr, lastPreview);
        if (s.x < 0) {
            std::fprintf(stderr, "bench-dialog: the dialog was not mapped\n");
            return 1;
        }
        if (camera->StartAcquisition() != Corvane2::CameraStatus::Ok) {
            std::fprintf(stderr, "bench-dialog: the camera does not acquire\n");
            return 1;
        }
        PumpFor(s, 1000, nullptr, lastPreview); // the preview gets going

        // Preview: frames and CPU over a few seconds with nothing else calling in.
        int frames = 0;
        const long long wall0 = Now(), cpu0 = CpuNow();
        PumpFor(s, 5000, &frames, lastPreview);
        const long long wall = Now() - wall0, cpu = CpuNow() - cpu0;
        Row("dialog/preview/frames_per_second", frames * 1e9 / static_cast<double>(wall), "fps");
        Row("dialog/preview/interval", frames > 0 ? static_cast<double>(wall) / frames : 0.0, "ns");
        Row("dialog/preview/cpu", 100.0 * static_cast<double>(cpu) / static_cast<double>(wall), "%");
        Row("dialog/preview/cpu_per_frame", frames > 0 ? static_cast<double>(cpu) / frames : 0.0, "ns");

        // IsVisible from this thread while the preview runs: rounds of 200 ms.
        std::vector<double> perCall;
        int busyFrames = 0;
        const long long polled0 = Now();
        for (int round = 0; round < 15; ++round) {
            long long calls = 0;
            bool visible = true;
            const long long start = Now();
            const long long end = start + 200 * kMs;
            while (Now() < end) {
                for (int i = 0; i < 64; ++i) {
                    visible = visible && dialog.IsVisible();
                }
                calls += 64;
            }
            perCall.push_back(static_cast<double>(Now() - start) / static_cast<double>(calls));
            if (!visible) {
                std::fprintf(stderr, "bench-dialog: IsVisible answered false while shown\n");
                return 1;
            }
            busyFrames += Pump(s, lastPreview);
        }
        std::sort(perCall.begin(), perCall.end());
        Row("dialog/IsVisible/acquiring", perCall[perCall.size() / 2], "ns");
        busyFrames += Pump(s, lastPreview);
        Row("dialog/preview/frames_per_second_while_polled",
            busyFrames * 1e9 / static_cast<double>(Now() - polled0), "fps");
        camera->StopAcquisition();
        dialog.Hide();
        dialog.Disconnect();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-dialog: %s\n", error.what());
        return 1;
    }
    return 0;
}
