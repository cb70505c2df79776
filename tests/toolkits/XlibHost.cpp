// A plain Xlib application: one window that it paints itself on Expose, its own event loop and
// no GLib. The dialogs get the window's id as their parent. During a modal dialog this host
// stands still (nothing runs its loop), as any caller without a GLib main context does.
// With the argument "gtk2-first" it loads and initialises GTK 2 before the first dialog, as a
// GTK 2 application would, and the dialogs must still work.
#include "HostDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool gtk2First = argc > 1 && std::strcmp(argv[1], "gtk2-first") == 0;
    if (!HostDriver::StartServer()) {
        return 2;
    }
    if (gtk2First) {
        void* gtk2 = dlopen("libgtk-x11-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        using InitCheck = int (*)(int*, char***);
        auto init = gtk2 != nullptr ? reinterpret_cast<InitCheck>(dlsym(gtk2, "gtk_init_check")) : nullptr;
        if (init == nullptr || init(nullptr, nullptr) == 0) {
            std::printf("FAIL: GTK 2 cannot be loaded and initialised here\n");
            return 1;
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 2;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                              HostDriver::kHostWidth, HostDriver::kHostHeight, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Xlib host");
    // What window managers and the dialogs use to tell whose window this is.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, HostDriver::kHostColour);
    // Painted once the window is shown: at its first Expose, or once it is viewable (a window
    // manager that reparents it while starting up may leave no Expose for it). Asked to map
    // again now and then until it is, as a window manager that is still starting may miss it.
    bool started = false;
    for (int waited = 0; !started; waited += 10) {
        XWindowAttributes attributes{};
        const bool viewable = XGetWindowAttributes(display, window, &attributes) != 0 &&
                              attributes.map_state == IsViewable;
        bool exposed = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            exposed = exposed || event.type == Expose;
        }
        if (exposed || (viewable && waited >= 500)) {
            XFillRectangle(display, window, gc, 0, 0, HostDriver::kAreaSize, HostDriver::kAreaSize);
            XFlush(display);
            started = true;
            break;
        }
        if (waited > 10000) {
            std::printf("FAIL: the window was not shown within 10 s (%s)\n", viewable ? "viewable" : "not viewable");
            return 1;
        }
        if (!viewable && waited > 0 && waited % 1000 == 0) {
            XMapWindow(display, window);
            XFlush(display);
        }
        usleep(10000);
    }
    HostDriver::Host host;
    host.name = gtk2First ? "Xlib with GTK 2" : "Xlib";
    host.gtk2Before = gtk2First;
    HostDriver::RunScenario(window, host);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return HostDriver::Finish(gtk2First ? "Xlib host (GTK 2 loaded first)" : "Xlib host");
}
