// The little Xlib this assembly needs besides WinForms: probing the display before WinForms
// starts (WinForms cannot recover from a failed start), the transient-for hint and the placement
// for a parent window that is not one of our forms, and the window a modal dialog belongs to.
// Each use opens its own short-lived connection, so nothing here shares state with WinForms'
// connection.
using System;
using System.Collections.Generic;
using System.Drawing;
using System.Runtime.InteropServices;
using System.Windows.Forms;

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

        [DllImport(Library)]
        static extern int XGetInputFocus(IntPtr display, out IntPtr focus, out int revertTo);

        [DllImport(Library)]
        static extern int XGetGeometry(IntPtr display, IntPtr drawable, out IntPtr root, out int x, out int y,
                                       out uint width, out uint height, out uint border, out uint depth);

        [DllImport(Library)]
        static extern bool XTranslateCoordinates(IntPtr display, IntPtr from, IntPtr to, int x, int y,
                                                 out int toX, out int toY, out IntPtr child);

        [DllImport(Library)]
        static extern int XGetWindowProperty(IntPtr display, IntPtr window, IntPtr property, IntPtr offset,
                                             IntPtr length, bool delete, IntPtr type, out IntPtr actualType,
                                             out int actualFormat, out IntPtr count, out IntPtr after,
                                             out IntPtr data);

        [DllImport("libc.so.6")]
        static extern int getpid();

        const int XA_CARDINAL = 6;
        static readonly IntPtr PointerRoot = new IntPtr(1);

        /// <summary>Null when a connection to the X display can be made, else why not.</summary>
        internal static string ProbeDisplay()
        {
            string name = Environment.GetEnvironmentVariable("DISPLAY");
            if (string.IsNullOrEmpty(name)) {
                // A Wayland session runs X11 programs through XWayland, which sets DISPLAY.
                if (!string.IsNullOrEmpty(Environment.GetEnvironmentVariable("WAYLAND_DISPLAY")))
                    return "WAYLAND_DISPLAY is set but DISPLAY is not: the dialogs are X11 windows " +
                           "and need XWayland, the X server of a Wayland session (enable it in the " +
                           "compositor, or start the program with DISPLAY set)";
                return "the DISPLAY environment variable is not set";
            }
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
            return Grabbed(false, display => {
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
            });
        }

        /// <summary>
        /// The screen rectangle of the top-level window that holds parent, when parent is an
        /// existing window of the display (not the root, not inside ourWindow's top-level); else null.
        /// </summary>
        internal static Rectangle? ParentBounds(IntPtr ourWindow, long parent)
        {
            if (parent == 0)
                return null;
            return Grabbed<Rectangle?>(null, display => {
                IntPtr root = XDefaultRootWindow(display);
                var parentWindow = new IntPtr(parent);
                if (parentWindow == root || !Exists(display, root, parentWindow))
                    return null;
                IntPtr top = TopLevel(display, root, parentWindow);
                IntPtr ours = TopLevel(display, root, ourWindow);
                if (top == IntPtr.Zero || top == ours)
                    return null;
                return Bounds(display, root, top);
            });
        }

        /// <summary>
        /// The top-level window of this process that has the keyboard focus (its _NET_WM_PID is
        /// ours), other than the one holding ourWindow: the window a modal dialog opened now
        /// belongs to, as a dialog opened from a button handler belongs to the window clicked.
        /// 0 when the focus is elsewhere or nowhere.
        /// </summary>
        internal static long FocusedWindowOfProcess(IntPtr ourWindow)
        {
            return Grabbed(0L, display => {
                IntPtr focus;
                int revertTo;
                XGetInputFocus(display, out focus, out revertTo);
                IntPtr root = XDefaultRootWindow(display);
                if (focus == IntPtr.Zero || focus == PointerRoot || focus == root)
                    return 0L;
                IntPtr top = TopLevel(display, root, focus);
                if (top == IntPtr.Zero || top == TopLevel(display, root, ourWindow))
                    return 0L;
                return ProcessOf(display, top) == getpid() ? top.ToInt64() : 0L;
            });
        }

        /// <summary>
        /// Places form centred over parent (an X window, see ParentBounds), kept on the screen, as
        /// the toolkits place a dialog over its parent. Returns false, leaving the form where it
        /// would be, when parent is no such window.
        /// </summary>
        internal static bool CentreOver(Form form, long parent)
        {
            Rectangle? bounds;
            try {
                bounds = ParentBounds(form.Handle, parent);
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                return false;
            }
            if (bounds == null)
                return false;
            Rectangle p = bounds.Value;
            // Both are measured as X windows: the form's X window is its client area, placed at its
            // Location (a window manager's frame goes around it).
            Size client = form.ClientSize;
            int x = p.X + (p.Width - client.Width) / 2;
            int y = p.Y + (p.Height - client.Height) / 2;
            Rectangle screen = Screen.FromRectangle(p).Bounds;
            x = Math.Max(screen.Left, Math.Min(x, screen.Right - client.Width));
            y = Math.Max(screen.Top, Math.Min(y, screen.Bottom - client.Height));
            form.StartPosition = FormStartPosition.Manual;
            form.Location = new Point(x, y);
            return true;
        }

        /// <summary>
        /// Makes form, about to be shown modally, belong to the focused window of this process
        /// (FocusedWindowOfProcess): centred over it and transient for it; without one, the form
        /// has no parent. Returns whether a transient-for hint is now set.
        /// </summary>
        internal static bool PrepareModal(Form form)
        {
            try {
                long parent = FocusedWindowOfProcess(form.Handle);
                if (parent != 0)
                    CentreOver(form, parent);
                return SetTransientFor(form.Handle, parent);
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                return false; // only hints
            }
        }

        /// <summary>
        /// Runs body on a connection of its own with the server grabbed, and gives its answer, or
        /// noDisplay when no connection can be made. While the server is grabbed no other client
        /// can destroy a window, so walking the tree only asks about windows that exist and no X
        /// error can arise for a stale or made-up id.
        /// </summary>
        static T Grabbed<T>(T noDisplay, Func<IntPtr, T> body)
        {
            IntPtr display = XOpenDisplay(IntPtr.Zero);
            if (display == IntPtr.Zero)
                return noDisplay;
            XGrabServer(display);
            try {
                return body(display);
            } finally {
                XUngrabServer(display);
                XFlush(display);
                XCloseDisplay(display);
            }
        }

        static Rectangle? Bounds(IntPtr display, IntPtr root, IntPtr window)
        {
            IntPtr rootOut, child;
            int x, y, rootX, rootY;
            uint width, height, border, depth;
            if (XGetGeometry(display, window, out rootOut, out x, out y, out width, out height,
                             out border, out depth) == 0)
                return null;
            if (!XTranslateCoordinates(display, window, root, 0, 0, out rootX, out rootY, out child))
                return null;
            return new Rectangle(rootX, rootY, (int)width, (int)height);
        }

        // The _NET_WM_PID of a top-level window, or -1.
        static int ProcessOf(IntPtr display, IntPtr window)
        {
            IntPtr type, count, after, data;
            int format;
            IntPtr atom = XInternAtom(display, "_NET_WM_PID", true);
            if (atom == IntPtr.Zero)
                return -1;
            if (XGetWindowProperty(display, window, atom, IntPtr.Zero, new IntPtr(1), false,
                                   new IntPtr(XA_CARDINAL), out type, out format, out count, out after,
                                   out data) != 0 || data == IntPtr.Zero)
                return -1;
            try {
                return format == 32 && count.ToInt64() == 1 ? (int)Marshal.ReadIntPtr(data).ToInt64() : -1;
            } finally {
                XFree(data);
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
