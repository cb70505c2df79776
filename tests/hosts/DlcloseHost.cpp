// A host that loads the library itself with dlopen(RTLD_LOCAL), as plug-in hosts do, and closes
// it again: dlclose_host <layout folder> <scenario>
//
//   unused   open and close without building a dialog: the library is unloaded again
//   main     build dialogs on the main thread, close, check it is still mapped, reopen, use again
//   thread   the same, with every use on a short-lived thread that has exited before the close
//
// Once the runtime holds anything of the library, closing it must leave it mapped: the runtime
// keeps the library's internal call and its IL half's handlers. Prints "ok" and exits 0 when every
// check held.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

std::string g_library;

void* Open(int flags)
{
    return dlopen(g_library.c_str(), flags);
}

void* OpenOrThrow()
{
    void* handle = Open(RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        throw std::runtime_error(error != nullptr ? error : "dlopen failed");
    }
    return handle;
}

bool Loaded()
{
    void* handle = Open(RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

bool Mapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libCorvane2GUI_v140.so") != std::string::npos) {
            return true;
        }
    }
    return false;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        throw std::runtime_error(what);
    }
}

template <class F>
F Member(void* library, const char* symbol)
{
    void* address = dlsym(library, symbol);
    if (address == nullptr) {
        throw std::runtime_error(std::string("missing export ") + symbol);
    }
    return reinterpret_cast<F>(address);
}

// Both dialogs through the library's exported members, as a host that only has the handle would.
void UseDialogs(void* library)
{
    using Plain = void (*)(void*);
    using Title = void (*)(void*, const char*);
    using Answer = bool (*)(void*);
    const auto controlNew = Member<Plain>(library, "_ZN8Corvane216CameraControlDlgC1Ev");
    const auto controlDelete = Member<Plain>(library, "_ZN8Corvane216CameraControlDlgD1Ev");
    const auto controlTitle = Member<Title>(library, "_ZN8Corvane216CameraControlDlg8SetTitleEPKc");
    const auto controlShow = Member<Plain>(library, "_ZN8Corvane216CameraControlDlg4ShowEv");
    const auto controlVisible = Member<Answer>(library, "_ZN8Corvane216CameraControlDlg9IsVisibleEv");
    const auto selectionNew = Member<Plain>(library, "_ZN8Corvane218CameraSelectionDlgC1Ev");
    const auto selectionDelete = Member<Plain>(library, "_ZN8Corvane218CameraSelectionDlgD1Ev");
    const auto selectionTitle = Member<Title>(library, "_ZN8Corvane218CameraSelectionDlg8SetTitleEPKc");

    alignas(16) unsigned char control[64];
    alignas(16) unsigned char selection[64];
    controlNew(control);
    controlTitle(control, "host");
    controlShow(control);
    const bool visible = controlVisible(control);
    controlDelete(control);
    selectionNew(selection);
    selectionTitle(selection, "host");
    selectionDelete(selection);
    Check(visible, "the shown control dialog is not visible");
}

void OnShortLivedThread(void (*use)(void*), void* library)
{
    std::exception_ptr failure;
    std::thread([&] {
        try {
            use(library);
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void Run(const std::string& scenario)
{
    void* library = OpenOrThrow();
    if (scenario == "unused") {
        dlclose(library);
        Check(!Loaded() && !Mapped(), "a library that was never used stays loaded after dlclose");
        return;
    }
    const bool onThread = scenario == "thread";
    if (scenario != "main" && !onThread) {
        throw std::runtime_error("unknown scenario " + scenario);
    }
    onThread ? OnShortLivedThread(UseDialogs, library) : UseDialogs(library);
    dlclose(library);
    Check(Loaded() && Mapped(), "dlclose unloaded a library the runtime still uses");

    library = OpenOrThrow();
    onThread ? OnShortLivedThread(UseDialogs, library) : UseDialogs(library);
    UseDialogs(library);
    dlclose(library);
    Check(Loaded(), "the second dlclose unloaded the library");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <layout folder> unused|main|thread\n", argv[0]);
        return 2;
    }
    g_library = std::string(argv[1]) + "/libCorvane2GUI_v140.so";
    try {
        Run(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dlclose_host %s: %s\n", argv[2], error.what());
        return 1;
    }
    std::puts("ok");
    return 0;
}
