// The little Xlib this assembly needs besides WinForms: probing the display before WinForms
// starts (WinForms cannot recover from a failed start) and the transient-for hint for a parent
// window that is not one of our forms. Each use opens its own short-lived connection, so nothing
// here shares state with WinForms' connection.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace Corvane2Managed.Gui
{
    internal static class X11
    {
        const string Library = "libX11.so.6";

        [DllImport(Library)]
        static extern IntPtr XOpenDisplay(IntPtr name);

        [DllImport(Library)]
        static extern int XCloseDisplay(IntPtr display);

        [DllImport(Library)]
        static extern IntPtr XDefaultRootWindow(IntPtr display);

        [DllImport(Library)]
        static extern int XQueryTree(IntPtr display, IntPtr window, out IntPtr root, out IntPtr parent,
                                     out IntPtr children, out uint count);

        [DllImport(Library)]
        static extern int XFree(IntPtr data);

        [DllImport(Library)]
        static extern int XSetTransientForHint(IntPtr display, IntPtr window, IntPtr transientFor);

        [DllImport(Library)]
        static extern IntPtr XInternAtom(IntPtr display, string name, bool onlyIfExists);

        [DllImport(Library)]
        static extern int XDeleteProperty(IntPtr display, IntPtr window, IntPtr property);

        [DllImport(Library)]
        static extern int XFlush(IntPtr display);

        [DllImport(Library)]
        static extern int XGrabServer(IntPtr display);

        [DllImport(Library)]
        static extern int XUngrabServer(IntPtr display);

        /// <summary>Null when a connection to the X display can be made, else why not.</summary>
        internal static string ProbeDisplay()
        {
            string name = Environment.GetEnvironmentVariable("DISPLAY");
            if (string.IsNullOrEmpty(name))
                return "the DISPLAY environment variable is not set";
            IntPtr display;
            try {
                display = XOpenDisplay(IntPtr.Zero);
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                return "the X11 client library cannot be loaded (" + e.Message + ")";
            }
            if (display == IntPtr.Zero)
                return string.Format("cannot open the X display \"{0}\"", name);
            XCloseDisplay(display);
            return null;
        }

        /// <summary>
        /// Marks the top-level window that holds ourWindow as transient for parent, or removes the
        /// hint when parent is 0. A parent that is not an existing window of the display, or that
        /// is our own window or inside it, is ignored. Returns whether a hint is now set.
        /// </summary>
        internal static bool SetTransientFor(IntPtr ourWindow, long parent)
        {
            IntPtr display = XOpenDisplay(IntPtr.Zero);
            if (display == IntPtr.Zero)
                return false;
            // While the server is grabbed no other client can destroy a window, so walking the tree
            // only asks about windows that exist and no X error can arise for a stale or made-up id.
            XGrabServer(display);
            try {
                IntPtr root = XDefaultRootWindow(display);
                IntPtr top = TopLevel(display, root, ourWindow);
                if (top == IntPtr.Zero)
                    return false;
                bool set = false;
                var parentWindow = new IntPtr(parent);
                if (parent != 0 && parentWindow != root && Exists(display, root, parentWindow) &&
                    !Exists(display, top, parentWindow)) {
                    XSetTransientForHint(display, top, parentWindow);
                    set = true;
                } else {
                    XDeleteProperty(display, top, XInternAtom(display, "WM_TRANSIENT_FOR", false));
                }
                return set;
            } finally {
                XUngrabServer(display);
                XFlush(display);
                XCloseDisplay(display);
            }
        }

        // The ancestor of window that is a child of root (the window a window manager handles).
        static IntPtr TopLevel(IntPtr display, IntPtr root, IntPtr window)
        {
            if (!Exists(display, root, window))
                return IntPtr.Zero;
            IntPtr current = window;
            for (;;) {
                IntPtr rootOut, parent, children;
                uint count;
                if (XQueryTree(display, current, out rootOut, out parent, out children, out count) == 0)
                    return IntPtr.Zero;
                if (children != IntPtr.Zero)
                    XFree(children);
                if (parent == root || parent == IntPtr.Zero)
                    return current;
                current = parent;
            }
        }

        // Whether window is top or one of its descendants.
        static bool Exists(IntPtr display, IntPtr top, IntPtr window)
        {
            if (window == top)
                return true;
            var pending = new Stack<IntPtr>();
            pending.Push(top);
            while (pending.Count > 0) {
                IntPtr rootOut, parent, children;
                uint count;
                if (XQueryTree(display, pending.Pop(), out rootOut, out parent, out children, out count) == 0)
                    continue;
                if (children == IntPtr.Zero)
                    continue;
                try {
                    for (int i = 0; i < count; ++i) {
                        IntPtr child = Marshal.ReadIntPtr(children, i * IntPtr.Size);
                        if (child == window)
                            return true;
                        pending.Push(child);
                    }
                } finally {
                    XFree(children);
                }
            }
            return false;
        }
    }
}
