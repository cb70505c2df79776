// bench-paint: time from spawning a process to its dialog being on screen, as the X server saw
// it. Runs each command RUNS times, the commands taking turns, and prints for each command and
// each moment the median over its runs, in ns since the process was spawned:
//
//   bench-paint RUNS WIDTHxHEIGHT NAME [VAR=VALUE...] CMD [ARG...] [::: NAME ...]...
//   -> NAME:mapped    the first top-level window of that size was mapped
//      NAME:painted   the last change of its pixels before they settled
//      NAME:<moment>  the lines "<moment> <CLOCK_MONOTONIC ns>" the program printed
//
// Pixels are watched through the DAMAGE extension on the root window: every drawing operation
// that changes the screen is reported as a rectangle. Once the window is mapped, the pixels count
// as settled when no rectangle touching it arrives for kQuietMs; "painted" is the last one before
// that quiet time. The process is then ended (SIGTERM; SIGKILL if it lingers) and the screen is
// left to settle before the next run. Needs DISPLAY (run-benchmarks.sh starts a private Xvfb).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include "LaunchCommands.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using Corvane2Bench::Command;
using Corvane2Bench::Median;
using Corvane2Bench::Now;
using Corvane2Bench::ParseCommands;
using Corvane2Bench::Spawn;

namespace {

constexpr long long kMs = 1000000;
constexpr long long kQuietMs = 400;      // no damage for this long: the pixels have settled
constexpr long long kTimeoutMs = 30000;  // a run that shows nothing within this fails
constexpr long long kLingerMs = 3000;    // SIGTERM, then SIGKILL after this

struct Watch {
    Display* display = nullptr;
    int damageEvent = 0;
    ::Window root = 0;
};

bool Touches(const XRectangle& r, int x, int y, int width, int height)
{
    return r.x < x + width && x < r.x + r.width && r.y < y + height && y < r.y + r.height;
}

// Reads X events until none has arrived for quietMs (the screen is still).
void Drain(Watch& screen, long long quietMs)
{
    long long last = Now();
    while (Now() - last < quietMs * kMs) {
        while (XPending(screen.display) > 0) {
            XEvent event;
            XNextEvent(screen.display, &event);
            last = Now();
        }
        pollfd fd{ConnectionNumber(screen.display), POLLIN, 0};
        poll(&fd, 1, 10);
    }
}

void End(pid_t pid)
{
    kill(pid, SIGTERM);
    const long long deadline = Now() + kLingerMs * kMs;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        usleep(2000);
    }
}

bool RunOnce(Watch& screen, Command& command, int width, int height)
{
    Drain(screen, 100);
    pid_t pid = 0;
    int output = -1;
    long long start = 0;
    if (!Spawn(command, "bench-paint", pid, output, start)) {
        return false;
    }

    ::Window window = 0;
    int wx = 0, wy = 0;
    long long mapped = 0, painted = 0;
    std::string text;
    bool outOpen = true;
    bool exited = false;
    int status = 0;
    while (true) {
        const long long now = Now();
        if (mapped != 0 && now - std::max(mapped, painted) >= kQuietMs * kMs) {
            break;
        }
        if (now - start > kTimeoutMs * kMs || exited) {
            break;
        }
        while (XPending(screen.display) > 0) {
            XEvent event;
            XNextEvent(screen.display, &event);
            const long long when = Now();
            if (event.type == MapNotify && window == 0 && event.xmap.event == screen.root &&
                !event.xmap.override_redirect) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(screen.display, event.xmap.window, &a) != 0 &&
                    a.width == width && a.height == height) {
                    window = event.xmap.window;
                    wx = a.x;
                    wy = a.y;
                    mapped = when;
                }
            } else if (event.type == screen.damageEvent + XDamageNotify && window != 0) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (Touches(damage.area, wx, wy, width, height)) {
                    painted = when;
                }
            }
        }
        pollfd fds[2] = {{ConnectionNumber(screen.display), POLLIN, 0}, {output, POLLIN, 0}};
        poll(fds, outOpen ? 2 : 1, 5);
        if (outOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[4096];
            const ssize_t n = read(output, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            } else {
                outOpen = false;
            }
        }
        exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    close(output);
    if (exited) {
        std::fprintf(stderr, "bench-paint: %s exited (status %d) before its dialog settled\n%s",
                     command.name.c_str(), status, text.c_str());
        return false;
    }
    End(pid);
    if (mapped == 0) {
        std::fprintf(stderr, "bench-paint: %s mapped no %dx%d window within %lld s\n%s",
                     command.name.c_str(), width, height, kTimeoutMs / 1000, text.c_str());
        return false;
    }
    std::istringstream lines(text);
    std::string moment;
    long long when = 0;
    while (lines >> moment >> when) {
        if (when < start || when > mapped + kTimeoutMs * kMs) {
            std::fprintf(stderr, "bench-paint: %s reported %s outside its own lifetime\n",
                         command.name.c_str(), moment.c_str());
            return false;
        }
        command.moments[moment].push_back(when - start);
    }
    command.moments["mapped"].push_back(mapped - start);
    command.moments["painted"].push_back(std::max(painted, mapped) - start);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 0, height = 0;
    if (argc < 5 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: bench-paint RUNS WIDTHxHEIGHT NAME CMD [ARG...] [::: NAME CMD [ARG...]]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Command> commands = ParseCommands(argc, argv, 3, "bench-paint");
    if (commands.empty()) {
        return 2;
    }

    Watch screen;
    screen.display = XOpenDisplay(nullptr);
    if (screen.display == nullptr) {
        std::fprintf(stderr, "bench-paint: cannot open the display \"%s\"\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    int damageError = 0;
    if (!XDamageQueryExtension(screen.display, &screen.damageEvent, &damageError)) {
        std::fprintf(stderr, "bench-paint: the X server has no DAMAGE extension\n");
        return 1;
    }
    screen.root = DefaultRootWindow(screen.display);
    XSelectInput(screen.display, screen.root, SubstructureNotifyMask);
    XDamageCreate(screen.display, screen.root, XDamageReportRawRectangles);
    XSync(screen.display, False);

    // One untimed round first: file caches and the like.
    for (Command& command : commands) {
        if (!RunOnce(screen, command, width, height)) {
            return 1;
        }
        command.moments.clear();
    }
    for (int r = 0; r < runs; ++r) {
        for (Command& command : commands) {
            if (!RunOnce(screen, command, width, height)) {
                return 1;
            }
        }
    }
    for (const Command& command : commands) {
        for (const auto& [moment, values] : command.moments) {
            std::printf("%s:%s\t%lld\tns\n", command.name.c_str(), moment.c_str(), Median(values));
        }
    }
    return 0;
}
