// A private X server for the test process and the user's hands: xdotool for windows, clicks and
// keys, ImageMagick's import for pixels. Tools run through timeout(1), so none can hang a test.
#include "XSession.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace GuiTest {
namespace {

constexpr const char* kToolTimeout = "timeout 10 ";
constexpr int kXServerStartMs = 15000;

struct CommandResult {
    int status = -1;     // exit status, or -1 when it could not run or was signalled
    std::string output;  // stdout (and stderr when asked for)
};

CommandResult Run(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((kToolTimeout + command).c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 65536> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Titles are put into a single-quoted shell word and an anchored regular expression.
std::string TitlePattern(const std::string& title)
{
    for (char c : title) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-';
        if (!plain) {
            std::fprintf(stderr, "GUI test: unsupported character in window title \"%s\"\n",
                         title.c_str());
            std::abort();
        }
    }
    return "'^" + title + "$'";
}

std::optional<std::string> VisibleWindow(const std::string& title)
{
    const CommandResult r = Run("xdotool search --onlyvisible --name " + TitlePattern(title) +
                                " 2>/dev/null");
    std::istringstream lines(r.output);
    std::string id;
    if (r.status == 0 && std::getline(lines, id) && !id.empty()) {
        return id;
    }
    return std::nullopt;
}

std::optional<Window> Geometry(const std::string& id)
{
    const CommandResult r = Run("xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
    if (r.status != 0) {
        return std::nullopt;
    }
    Window window;
    window.id = id;
    int found = 0;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") { window.x = value; ++found; }
        if (key == "Y") { window.y = value; ++found; }
        if (key == "WIDTH") { window.width = value; ++found; }
        if (key == "HEIGHT") { window.height = value; ++found; }
    }
    if (found != 4) {
        return std::nullopt;
    }
    return window;
}

[[noreturn]] void EndProcess(const std::string& why)
{
    std::fprintf(stderr, "GUI test: %s; ending the test process.\n", why.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

// An X authority file with one entry for any host and any display number (the server picks the
// number), holding a fresh MIT-MAGIC-COOKIE-1.
bool WriteAuthority(const std::filesystem::path& file)
{
    static constexpr char kName[] = "MIT-MAGIC-COOKIE-1";
    std::string entry;
    auto put16 = [&entry](std::size_t v) {
        entry.push_back(static_cast<char>((v >> 8) & 0xFF));
        entry.push_back(static_cast<char>(v & 0xFF));
    };
    put16(0xFFFF);             // family: wildcard
    put16(0);                  // address: any
    put16(0);                  // display number: any
    put16(sizeof kName - 1);
    entry += kName;
    put16(16);
    std::random_device random;
    for (int i = 0; i < 16; ++i) {
        entry.push_back(static_cast<char>(random() & 0xFF));
    }
    std::ofstream out(file, std::ios::binary);
    out << entry;
    return static_cast<bool>(out.flush());
}

std::string ReadLog(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path g_sessionDir;

// What xrdb -merge would leave for Xft.dpi alone: the resource database that clients (libgdiplus
// for the dialogs) read when they connect. The server keeps it while it runs (-noreset).
bool AnnounceDpi(const std::string& display, int dpi, std::string* error)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        *error = "cannot connect to the test X server " + display + " to set its resolution";
        return false;
    }
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

// A display number no other test's server uses, held for the life of the process by a lock on a
// file named after it. Tests run in network namespaces of their own (tools/private-network),
// where the server's sockets are invisible to each other and -displayfd alone hands every server
// the same number; the servers then still share the file system, where the keymap each one
// compiles is named after its display number. /tmp is the place every process of the machine
// shares. Returns -1 when every number is taken.
int ReserveDisplayNumber()
{
    constexpr int kFirst = 200;
    constexpr int kLast = 999;
    for (int number = kFirst; number <= kLast; ++number) {
        const std::string path = "/tmp/corvane2-x-display-" + std::to_string(number) + ".lock";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return number;  // fd stays open: the lock ends with the process
        }
        ::close(fd);
    }
    return -1;
}

void RemoveSessionDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_sessionDir, ignored);
}

std::string Launch(std::string* error)
{
    std::string dirTemplate = (std::filesystem::temp_directory_path() / "corvane2-gui-XXXXXX").string();
    if (::mkdtemp(dirTemplate.data()) == nullptr) {
        *error = std::string("cannot make a folder for the X server: ") + std::strerror(errno);
        return {};
    }
    g_sessionDir = dirTemplate;
    std::atexit(RemoveSessionDir);
    const std::filesystem::path authority = g_sessionDir / "Xauthority";
    const std::filesystem::path log = g_sessionDir / "xvfb.log";
    if (!WriteAuthority(authority)) {
        *error = "cannot write " + authority.string();
        return {};
    }

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return {};
    }
    // Everything the child needs is prepared before fork: it only makes async-signal-safe calls.
    // -noreset: by default the server resets whenever its last client leaves (each xdotool call
    // is one), and a connection attempted during a reset fails; seen under load as WinForms
    // reporting "Could not open display" right after the companion's own probe disconnected.
    const std::string fd = std::to_string(fds[1]);
    const std::string authorityPath = authority.string();
    const std::string logPath = log.string();
    const int reserved = ReserveDisplayNumber();
    if (reserved < 0) {
        *error = "no free display number for the X server";
        return {};
    }
    const std::string screen = std::to_string(1280 * ScreenDpi() / 96) + "x" +
                               std::to_string(1024 * ScreenDpi() / 96) + "x24";
    std::vector<std::string> args = {"Xvfb", ":" + std::to_string(reserved), "-displayfd", fd,
                                     "-screen", "0", screen, "-dpi", std::to_string(ScreenDpi()),
                                     "-nolisten", "tcp", "-noreset",
                                     "-auth", authorityPath};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        // The server ends with this process (with the thread that started it, the main thread).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(1);
        }
        ::fcntl(fds[1], F_SETFD, 0);  // the display number is written here once it is ready
        const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        if (in >= 0) {
            ::dup2(in, STDIN_FILENO);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);

    std::string number;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kXServerStartMs);
    bool complete = false;
    while (!complete && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (::poll(&p, 1, std::max(left, 1)) <= 0) {
            continue;
        }
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0) {
            break;  // the server ended without reporting a display
        }
        if (c == '\n') {
            complete = true;
        } else {
            number.push_back(c);
        }
    }
    ::close(fds[0]);
    if (!complete || number.empty()) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            *error = "Xvfb could not be run (is the xvfb package installed?)";
        } else {
            *error = "Xvfb reported no display within " + std::to_string(kXServerStartMs / 1000) +
                     " s; its log:\n" + ReadLog(log);
        }
        return {};
    }
    const std::string display = ":" + number;
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("XAUTHORITY", authorityPath.c_str(), 1);
    if (!AnnounceDpi(display, ScreenDpi(), error)) {
        return {};
    }
    return display;
}

} // namespace

std::string StartXServer(std::string* error)
{
    static std::mutex gate;
    static bool tried = false;
    static std::string display;
    static std::string failure;
    std::lock_guard lock(gate);
    if (!tried) {
        tried = true;
        display = Launch(&failure);
    }
    if (display.empty() && error != nullptr) {
        *error = failure;
    }
    return display;
}

int ScreenDpi()
{
    const char* value = std::getenv("CORVANE2_GUI_DPI");
    if (value == nullptr || *value == '\0') {
        return 96;
    }
    char* end = nullptr;
    const long dpi = std::strtol(value, &end, 10);
    if (*end != '\0' || dpi < 48 || dpi > 480) {
        std::fprintf(stderr, "GUI test: CORVANE2_GUI_DPI=\"%s\" is not a resolution from 48 to 480\n", value);
        std::abort();
    }
    return static_cast<int>(dpi);
}

ScreenSize ServerScreenSize()
{
    ScreenSize size;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr) {
        return size;
    }
    if (::Display* x = XOpenDisplay(name)) {
        size.width = DisplayWidth(x, DefaultScreen(x));
        size.height = DisplayHeight(x, DefaultScreen(x));
        XCloseDisplay(x);
    }
    return size;
}

std::optional<Window> FindWindow(const std::string& title, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    do {
        if (auto id = VisibleWindow(title)) {
            if (auto window = Geometry(*id)) {
                window->title = title;
                return window;
            }
        }
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

bool WindowShown(const std::string& title)
{
    return VisibleWindow(title).has_value();
}

bool WaitWindowGone(const std::string& title, Clock::duration timeout)
{
    return WaitUntil([&] { return !WindowShown(title); }, timeout);
}

bool ClickAt(const Window& window, int dx, int dy)
{
    const CommandResult r = Run("xdotool mousemove --window " + window.id + " " +
                                std::to_string(dx) + " " + std::to_string(dy) + " click 1 2>&1");
    return r.status == 0;
}

bool TypeInto(const Window& window, int dx, int dy, const std::string& text)
{
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') {
            return false;  // only numbers are typed into the dialogs
        }
    }
    return ClickAt(window, dx, dy) &&
           Run("xdotool key ctrl+a type --delay 20 '" + text + "' 2>&1").status == 0 &&
           Run("xdotool key Return 2>&1").status == 0;
}

bool PressKey(const Window& window, const std::string& keys)
{
    for (char c : keys) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '_' && c != ' ') {
            return false;  // key names only
        }
    }
    return Run("xdotool mousemove --window " + window.id + " 1 1 key --delay 40 " + keys + " 2>&1").status == 0;
}

int Image::Contrast() const
{
    if (rgb.empty()) {
        return 0;
    }
    std::uint8_t low = 255, high = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        low = std::min(low, rgb[i]);
        high = std::max(high, rgb[i]);
    }
    return high - low;
}

std::optional<Image> Capture(const Window& window, int x, int y, int width, int height)
{
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(x) + "+" + std::to_string(y);
    const CommandResult r = Run("import -window " + window.id + " -crop " + crop +
                                " +repage -depth 8 rgb:- 2>/dev/null");
    const std::size_t expected = static_cast<std::size_t>(width) * height * 3;
    if (r.status != 0 || r.output.size() != expected) {
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.assign(r.output.begin(), r.output.end());
    return image;
}

bool SaveScreenshot(const Window& window, const std::string& path)
{
    for (char c : path) {
        if (c == '\'' || c == '\n') {
            return false;
        }
    }
    return Run("import -window " + window.id + " '" + path + "' 2>/dev/null").status == 0;
}

bool WaitPainted(const Window& window, int x, int y, int width, int height, int minContrast,
                 Clock::duration timeout)
{
    return WaitUntil([&] {
        const std::optional<Image> image = Capture(window, x, y, width, height);
        return image && image->Contrast() >= minContrast;
    }, timeout);
}

bool WaitUntil(const std::function<bool()>& condition, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string Format(const Corvane2::ZVTGuid& guid)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%08x-%08x-%08x", guid.value[0], guid.value[1],
                  guid.value[2], guid.value[3]);
    return text;
}

BackgroundCall::BackgroundCall(std::string what, std::function<void()> call)
    : m_what(std::move(what))
{
    m_thread = std::thread([this, call = std::move(call)] {
        std::string error;
        try {
            call();
        } catch (const std::exception& e) {
            error = e.what();
            if (error.empty()) {
                error = "an exception without a message";
            }
        } catch (...) {
            error = "an exception of an unknown type";
        }
        std::lock_guard lock(m_mutex);
        m_error = error;
        m_done = true;
        m_changed.notify_all();
    });
}

BackgroundCall::~BackgroundCall()
{
    if (!WaitFor(10s)) {
        EndProcess(m_what + " has not returned");
    }
    m_thread.join();
}

bool BackgroundCall::WaitFor(Clock::duration timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_done; });
}

bool BackgroundCall::Done()
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

std::string BackgroundCall::Error()
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

Watchdog::Watchdog(std::string what, Clock::duration timeout)
{
    m_thread = std::thread([this, what = std::move(what), timeout] {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [this] { return m_cancelled; })) {
            EndProcess(what + " did not return within " +
                       std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                       " s");
        }
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

} // namespace GuiTest
