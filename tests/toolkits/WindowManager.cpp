/*
 * Forks a window manager into a throwaway home folder and polls the X server until it answers as
 * the manager of the screen. StartWindowManager turns the wanted name into a command line, execs
 * it in the child, and in the parent loops over Managing on a short-lived connection of its own.
 * The process id and home path are kept in globals because the exit handler Stop, which takes no
 * arguments, needs them to end the child and delete the folder. DISPLAY must already point at the
 * running server.
 */
#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace HostDriver {
namespace {

using namespace std::chrono_literals;

std::string g_name;
std::filesystem::path g_home;
pid_t g_pid = -1;

// The command line of each window manager the tests know. Each runs with a home and XDG folders
// of its own (empty: every setting is the package's default), so that no user's configuration
// changes what the tests see.
std::vector<std::string> CommandOf(const std::string& name)
{
    if (name == "openbox") {
        return {"openbox", "--sm-disable"};
    }
    if (name == "icewm") {
        return {"icewm"};
    }

    // An empty command line marks a name that is not known; the caller turns it into an error.
    return {};
}

// The window a compliant window manager names on the root and on itself.
bool Managing(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto read = [&](Window window) -> Window {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window value = 0;
        if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr) {
            if (format == 32 && count == 1) {
                // Xlib hands format 32 data back as an array of longs, even where long is 64 bits,
                // so it is read as unsigned long and not as a 32-bit integer.
                value = *reinterpret_cast<unsigned long*>(data);
            }
            XFree(data);
        }
        return value;
    };
    const Window child = read(DefaultRootWindow(display));
    // The root property can outlive the window manager that set it, so the window it names must
    // also name itself. If that window is gone, the second read yields 0 and the answer is no.
    return child != 0 && read(child) == child;
}

// Xlib's default handler ends the process on a protocol error, such as BadWindow when the named
// window vanishes between the two reads.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

void Stop()
{
    if (g_pid > 0) {
        ::kill(g_pid, SIGTERM);
        int status = 0;
        ::waitpid(g_pid, &status, 0);
        g_pid = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(g_home, ignored);
}

} // namespace

const std::string& WindowManagerName()
{
    return g_name;
}

bool StartWindowManager(std::string* error)
{
    const char* wanted = std::getenv("CORVANE2_WINDOW_MANAGER");
    if (wanted == nullptr || *wanted == '\0') {
        return true;
    }
    std::vector<std::string> args = CommandOf(wanted);
    if (args.empty()) {
        *error = std::string("unknown window manager \"") + wanted + "\"";
        return false;
    }
    std::string home = (std::filesystem::temp_directory_path() / "corvane2-wm-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) {
        *error = std::string("cannot make a home for the window manager: ") + std::strerror(errno);
        return false;
    }
    g_home = home;
    const std::string config = (g_home / "config").string(), cache = (g_home / "cache").string(),
                      data = (g_home / "data").string();
    // These pointers refer to the strings in args, which must stay unchanged until execvp.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // Taken before the fork: if the parent dies before prctl takes effect, no death signal comes,
    // and the child notices by its changed parent id.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(1);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) {
            ::dup2(in, STDIN_FILENO);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    g_pid = pid;
    std::atexit(Stop);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        *error = "cannot open the display to wait for the window manager";
        return false;
    }
    XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // waitpid has reaped the child, so its id may be reused; -1 keeps Stop from signalling
            // it and selects the "ended" message below.
            g_pid = -1;
            break;
        }
        up = Managing(display);
        if (!up) {
            std::this_thread::sleep_for(20ms);
        }
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    if (!up) {
        *error = std::string(wanted) + (g_pid < 0 ? " ended before it managed the screen"
                                                  : " did not manage the screen within 15 s");
        return false;
    }
    g_name = wanted;
    return true;
}

} // namespace HostDriver
