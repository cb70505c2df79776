// The little Xlib this assembly needs besides WinForms: probing the display before WinForms
// starts (WinForms cannot recover from a failed start), and what makes a dialog belong to a
// window of the application under a window manager as without one: the transient-for hint and
// window group for a parent window that is not one of our forms, the placement over it, the
// window a modal dialog belongs to, the dialog's window type, decorations and modal state, and
// the focus given back when it closes. A window manager reparents each client window into a
// frame of its own; the client is the window with WM_STATE (ICCCM), and every hint goes on the
// clients, never on frames. Each use opens its own short-lived connection, so nothing here
// shares state with WinForms' connection.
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
        internal static extern IntPtr XOpenDisplay(IntPtr name);

        [DllImport(Library)]
        internal static extern int XCloseDisplay(IntPtr display);

        [DllImport(Library)]
        static extern IntPtr XDefaultRootWindow(IntPtr display);

        [DllImport(Library)]
        internal static extern int XQueryTree(IntPtr display, IntPtr window, out IntPtr root, out IntPtr parent,
                                     out IntPtr children, out uint count);

        [DllImport(Library)]
        internal static extern int XFree(IntPtr data);

        [DllImport(Library)]
        static extern int XSetTransientForHint(IntPtr display, IntPtr window, IntPtr transientFor);

        [DllImport(Library)]
        internal static extern IntPtr XInternAtom(IntPtr display, string name, bool onlyIfExists);

        [DllImport(Library)]
        static extern int XDeleteProperty(IntPtr display, IntPtr window, IntPtr property);

        [DllImport(Library)]
        internal static extern int XFlush(IntPtr display);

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

        [DllImport(Library)]
        internal static extern int XChangeProperty(IntPtr display, IntPtr window, IntPtr property, IntPtr type, int format,
                                          int mode, IntPtr[] data, int count);

        [DllImport(Library)]
        static extern int XGetTransientForHint(IntPtr display, IntPtr window, out IntPtr transientFor);

        [DllImport(Library)]
        static extern int XSetClassHint(IntPtr display, IntPtr window, ref XClassHint hint);

        [DllImport(Library)]
        static extern int XSendEvent(IntPtr display, IntPtr window, bool propagate, IntPtr mask,
                                     ref XClientMessageEvent e);

        [DllImport(Library)]
        static extern int XSetInputFocus(IntPtr display, IntPtr window, int revertTo, IntPtr time);

        [DllImport(Library)]
        static extern int XGetWindowAttributes(IntPtr display, IntPtr window, ref XWindowAttributes attributes);

        [StructLayout(LayoutKind.Sequential)]
        struct XClassHint
        {
            [MarshalAs(UnmanagedType.LPStr)] internal string res_name;
            [MarshalAs(UnmanagedType.LPStr)] internal string res_class;
        }

        [StructLayout(LayoutKind.Sequential)]
        struct XClientMessageEvent
        {
            internal int type;
            internal IntPtr serial;
            internal bool send_event;
            internal IntPtr display;
            internal IntPtr window;
            internal IntPtr message_type;
            internal int format;
            internal IntPtr data0, data1, data2, data3, data4;
            // XEvent is 24 longs; XSendEvent reads all of them.
            internal IntPtr pad0, pad1, pad2, pad3, pad4, pad5, pad6, pad7, pad8, pad9, pad10, pad11;
        }

        [StructLayout(LayoutKind.Sequential)]
        struct XWindowAttributes
        {
            internal int x, y, width, height, border_width, depth;
            internal IntPtr visual, root;
            internal int c_class, bit_gravity, win_gravity, backing_store;
            internal IntPtr backing_planes, backing_pixel;
            internal bool save_under;
            internal IntPtr colormap;
            internal bool map_installed;
            internal int map_state;
            internal IntPtr all_event_masks, your_event_mask, do_not_propagate_mask;
            internal bool override_redirect;
            internal IntPtr screen;
        }

        [DllImport("libc.so.6")]
        static extern int getpid();

        const int XA_ATOM = 4, XA_CARDINAL = 6, XA_WINDOW = 33;
        const int PropModeReplace = 0, ClientMessage = 33, IsViewable = 2, RevertToParent = 2;
        static readonly IntPtr SubstructureMasks = new IntPtr((1 << 20) | (1 << 19));
        static readonly IntPtr PointerRoot = new IntPtr(1);
        // WM_HINTS: nine 32-bit fields, the window group last.
        const int WmHintsLength = 9;
        const long WindowGroupHint = 1 << 6;
        // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
        const long MwmHintsFunctions = 1, MwmHintsDecorations = 2;
        const long MwmFunctionsAll = 1, MwmFunctionMinimize = 8, MwmFunctionMaximize = 16;
        const long MwmDecorationsAll = 1, MwmDecorMinimize = 0x20, MwmDecorMaximize = 0x40;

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
        /// Makes our dialog's client window (the one a window manager manages, see ClientOf)
        /// transient for the client window that holds or frames parent, and puts it in that
        /// window's group; removes both when parent is 0. A parent that is not an existing window
        /// of the display, or that is our own window or inside it, is ignored. Returns whether a
        /// hint is now set.
        /// </summary>
        internal static bool SetTransientFor(IntPtr ourWindow, long parent)
        {
            return Grabbed(false, display => {
                IntPtr root = XDefaultRootWindow(display);
                IntPtr ours = OwnClient(display, root, ourWindow);
                if (ours == IntPtr.Zero)
                    return false;
                IntPtr owner = parent == 0 ? IntPtr.Zero : OwnerClient(display, root, ours, new IntPtr(parent));
                Belong(display, ours, owner);
                return owner != IntPtr.Zero;
            });
        }

        /// <summary>
        /// The screen rectangle of the window manager's frame around the client that holds or
        /// frames parent (the client itself without a window manager), when parent is an
        /// existing window of the display (not the root, not inside ourWindow's client); else null.
        /// </summary>
        internal static Rectangle? ParentBounds(IntPtr ourWindow, long parent)
        {
            if (parent == 0)
                return null;
            return Grabbed<Rectangle?>(null, display => {
                IntPtr root = XDefaultRootWindow(display);
                IntPtr ours = OwnClient(display, root, ourWindow);
                IntPtr owner = OwnerClient(display, root, ours, new IntPtr(parent));
                return owner == IntPtr.Zero ? null : Bounds(display, root, TopLevel(display, root, owner));
            });
        }

        /// <summary>
        /// The client window of this process that has the focus (its _NET_WM_PID is ours), other
        /// than ourWindow's: the window a modal dialog opened now belongs to, as a dialog opened
        /// from a button handler belongs to the window clicked. The focused client is the window
        /// manager's _NET_ACTIVE_WINDOW, else the one holding the input focus (found the ICCCM
        /// way, ClientOf), with or without a window manager. 0 when the focus is elsewhere or
        /// nowhere.
        /// </summary>
        internal static long FocusedWindowOfProcess(IntPtr ourWindow)
        {
            return Grabbed(0L, display => {
                IntPtr root = XDefaultRootWindow(display);
                IntPtr ours = OwnClient(display, root, ourWindow);
                IntPtr focus;
                int revertTo;
                XGetInputFocus(display, out focus, out revertTo);
                foreach (IntPtr candidate in new[] { ActiveWindow(display, root), focus }) {
                    if (candidate == IntPtr.Zero || candidate == PointerRoot || candidate == root ||
                        !Exists(display, root, candidate))
                        continue;
                    IntPtr client = ClientOf(display, root, candidate);
                    if (client != IntPtr.Zero && client != ours && ProcessOf(display, client) == getpid())
                        return client.ToInt64();
                }
                return 0L;
            });
        }

        /// <summary>
        /// Places form, about to be shown, centred over parent (an X window, see ParentBounds) and
        /// kept on the screen's work area, as the toolkits place a dialog over its parent, and
        /// makes it belong to parent (SetTransientFor) before it is mapped, so that the window
        /// manager manages it as parent's dialog from the start. Under a window manager the
        /// dialog's frame is what is centred: its size is asked of the window manager
        /// (_NET_REQUEST_FRAME_EXTENTS), or taken to be that of parent's frame. Returns false,
        /// leaving the form where it would be, when parent is no such window.
        /// </summary>
        internal static bool CentreOver(Form form, long parent)
        {
            Placement placement;
            try {
                MarkDialog(form);
                placement = Grabbed<Placement>(null, display => {
                    IntPtr root = XDefaultRootWindow(display);
                    IntPtr ours = OwnClient(display, root, form.Handle);
                    if (ours == IntPtr.Zero)
                        return null;
                    IntPtr owner = OwnerClient(display, root, ours, new IntPtr(parent));
                    Belong(display, ours, owner);
                    if (owner == IntPtr.Zero)
                        return null;
                    IntPtr frame = TopLevel(display, root, owner);
                    Rectangle? frameBounds = Bounds(display, root, frame);
                    Rectangle? clientBounds = Bounds(display, root, owner);
                    if (frameBounds == null || clientBounds == null)
                        return null;
                    Rectangle f = frameBounds.Value, c = clientBounds.Value;
                    return new Placement {
                        Ours = ours,
                        Owner = f,
                        // The owner's decoration, which a dialog under the same window manager gets too.
                        Extents = new Padding(c.Left - f.Left, c.Top - f.Top, f.Right - c.Right, f.Bottom - c.Bottom),
                        WorkArea = WorkArea(display, root),
                        AsksExtents = !Viewable(display, ours) && Supports(display, root, "_NET_REQUEST_FRAME_EXTENTS"),
                    };
                });
                if (placement == null)
                    return false;
                if (placement.AsksExtents) {
                    Padding? asked = RequestFrameExtents(placement.Ours);
                    if (asked != null)
                        placement.Extents = asked.Value;
                }
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                return false;
            }
            Rectangle p = placement.Owner;
            Padding extents = placement.Extents;
            // Both are measured as X windows: the form's X window is its client area, at its
            // Location; a window manager puts the frame's corner there (north-west gravity).
            Size client = form.ClientSize;
            int width = client.Width + extents.Horizontal, height = client.Height + extents.Vertical;
            int x = p.X + (p.Width - width) / 2;
            int y = p.Y + (p.Height - height) / 2;
            Rectangle screen = Screen.FromRectangle(p).Bounds;
            if (placement.WorkArea != null)
                screen = Rectangle.Intersect(screen, placement.WorkArea.Value);
            x = Math.Max(screen.Left, Math.Min(x, screen.Right - width));
            y = Math.Max(screen.Top, Math.Min(y, screen.Bottom - height));
            form.StartPosition = FormStartPosition.Manual;
            form.Location = new Point(x, y);
            return true;
        }

        sealed class Placement
        {
            internal IntPtr Ours;
            internal Rectangle Owner;
            internal Padding Extents;
            internal Rectangle? WorkArea;
            internal bool AsksExtents;
        }

        /// <summary>
        /// Makes form, about to be shown modally, belong to the focused window of this process
        /// (FocusedWindowOfProcess): centred over it and transient for it; without one, the form
        /// has no parent. Returns whether a transient-for hint is now set.
        /// </summary>
        internal static bool PrepareModal(Form form)
        {
            try {
                MarkDialog(form);
                long parent = FocusedWindowOfProcess(form.Handle);
                if (parent != 0)
                    CentreOver(form, parent);
                return SetTransientFor(form.Handle, parent);
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                return false; // only hints
            }
        }

        /// <summary>
        /// Marks form's client window as a dialog for the window manager: window type
        /// _NET_WM_WINDOW_TYPE_DIALOG, no minimise or maximise in its _MOTIF_WM_HINTS (what
        /// WinForms put there otherwise stays, resizing included), and the WM_CLASS its
        /// DialogWindow gave it. Kept up to date while unmapped; a window manager reads them when
        /// the window is mapped.
        /// </summary>
        internal static void MarkDialog(Form form)
        {
            string instance = DialogWindow.InstanceOf(form);
            if (instance == null || !form.IsHandleCreated)
                return;
            try {
                Grabbed(false, display => {
                    IntPtr root = XDefaultRootWindow(display);
                    IntPtr ours = OwnClient(display, root, form.Handle);
                    if (ours == IntPtr.Zero)
                        return false;
                    IntPtr type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", false);
                    var dialog = new[] { XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", false) };
                    XChangeProperty(display, ours, type, new IntPtr(XA_ATOM), 32, PropModeReplace, dialog, 1);
                    IntPtr motif = XInternAtom(display, "_MOTIF_WM_HINTS", false);
                    IntPtr[] hints = Longs(display, ours, motif, motif, 5) ?? new IntPtr[0];
                    if (hints.Length < 5)
                        hints = new[] { IntPtr.Zero, new IntPtr(MwmFunctionsAll), new IntPtr(MwmDecorationsAll),
                                        IntPtr.Zero, IntPtr.Zero };
                    long flags = hints[0].ToInt64() | MwmHintsFunctions | MwmHintsDecorations;
                    hints[0] = new IntPtr(flags);
                    hints[1] = new IntPtr(Without(hints[1].ToInt64(), MwmFunctionMinimize | MwmFunctionMaximize));
                    hints[2] = new IntPtr(Without(hints[2].ToInt64(), MwmDecorMinimize | MwmDecorMaximize));
                    XChangeProperty(display, ours, motif, motif, 32, PropModeReplace, hints, 5);
                    var classHint = new XClassHint { res_name = instance, res_class = DialogWindow.ClassName };
                    XSetClassHint(display, ours, ref classHint);
                    return true;
                });
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                // only hints
            }
        }

        /// <summary>
        /// Marks form, shown modally, _NET_WM_STATE_MODAL for the window manager: through the
        /// window manager while it manages the window (EWMH: a window manager owns the state of
        /// a mapped window and drops what a client writes there itself, as WinForms does when
        /// it makes a shown form modal), on the property itself otherwise.
        /// </summary>
        internal static void MarkModal(Form form)
        {
            if (!form.IsHandleCreated)
                return;
            try {
                Grabbed(false, display => {
                    IntPtr root = XDefaultRootWindow(display);
                    IntPtr ours = OwnClient(display, root, form.Handle);
                    if (ours == IntPtr.Zero)
                        return false;
                    IntPtr state = XInternAtom(display, "_NET_WM_STATE", false);
                    IntPtr mark = XInternAtom(display, "_NET_WM_STATE_MODAL", false);
                    if (WindowManager(display, root) != IntPtr.Zero && HasProperty(display, ours, "WM_STATE")) {
                        var e = new XClientMessageEvent {
                            type = ClientMessage, window = ours, message_type = state, format = 32,
                            data0 = new IntPtr(1), data1 = mark, data3 = new IntPtr(1),
                        };
                        XSendEvent(display, root, false, SubstructureMasks, ref e);
                        return true;
                    }
                    IntPtr[] atoms = Longs(display, ours, state, new IntPtr(XA_ATOM), 64) ?? new IntPtr[0];
                    if (Array.IndexOf(atoms, mark) >= 0)
                        return false;
                    var marked = new List<IntPtr>(atoms);
                    marked.Add(mark);
                    XChangeProperty(display, ours, state, new IntPtr(XA_ATOM), 32, PropModeReplace,
                                    marked.ToArray(), marked.Count);
                    return true;
                });
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
            }
        }

        /// <summary>
        /// Gives the focus back to the window the dialog belongs to (its WM_TRANSIENT_FOR) as the
        /// dialog goes, when the focus is in the dialog or nowhere: through the window manager
        /// (_NET_ACTIVE_WINDOW, as an application asks for its own window) or, without one,
        /// directly. An owner that no longer exists, or is not shown, is left alone.
        /// </summary>
        internal static void ReturnFocus(Form form)
        {
            if (!form.IsHandleCreated)
                return;
            try {
                Grabbed(false, display => {
                    IntPtr root = XDefaultRootWindow(display);
                    IntPtr ours = OwnClient(display, root, form.Handle);
                    if (ours == IntPtr.Zero)
                        return false;
                    IntPtr owner;
                    if (XGetTransientForHint(display, ours, out owner) == 0 || owner == IntPtr.Zero ||
                        owner == root || !Exists(display, root, owner) || !Viewable(display, owner))
                        return false;
                    IntPtr focus;
                    int revertTo;
                    XGetInputFocus(display, out focus, out revertTo);
                    bool ownsFocus = focus == IntPtr.Zero || focus == PointerRoot || focus == root ||
                                     (Exists(display, root, focus) && ClientOf(display, root, focus) == ours);
                    IntPtr manager = WindowManager(display, root);
                    IntPtr active = ActiveWindow(display, root);
                    if (!ownsFocus && !(manager != IntPtr.Zero && active == ours))
                        return false; // the user has gone to another window meanwhile
                    if (manager != IntPtr.Zero && Supports(display, root, "_NET_ACTIVE_WINDOW")) {
                        var e = new XClientMessageEvent {
                            type = ClientMessage, window = owner,
                            message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", false), format = 32,
                            data0 = new IntPtr(1), data1 = IntPtr.Zero, data2 = ours,
                        };
                        XSendEvent(display, root, false, SubstructureMasks, ref e);
                    } else {
                        XSetInputFocus(display, owner, RevertToParent, IntPtr.Zero);
                    }
                    return true;
                });
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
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

        // The _NET_WM_PID of a client window, or -1.
        static int ProcessOf(IntPtr display, IntPtr window)
        {
            IntPtr atom = XInternAtom(display, "_NET_WM_PID", true);
            if (atom == IntPtr.Zero)
                return -1;
            IntPtr[] pid = Longs(display, window, atom, new IntPtr(XA_CARDINAL), 1);
            return pid != null && pid.Length == 1 ? (int)pid[0].ToInt64() : -1;
        }

        // The ancestor of window that is a child of root: the window manager's frame around a
        // client, or the client itself without a window manager.
        static IntPtr TopLevel(IntPtr display, IntPtr root, IntPtr window)
        {
            if (!Exists(display, root, window))
                return IntPtr.Zero;
            IntPtr current = window;
            for (;;) {
                IntPtr parent = ParentOf(display, current);
                if (parent == IntPtr.Zero || parent == root)
                    return current;
                current = parent;
            }
        }

        // The client window that holds or frames window, the ICCCM way (a window manager puts
        // WM_STATE on the clients it manages): window itself or its nearest ancestor with
        // WM_STATE (an inner window of a client); else the first window with WM_STATE inside its
        // top-level (window is a frame, or part of one); else, with no window manager managing
        // it, the top-level itself. Zero when window does not exist.
        static IntPtr ClientOf(IntPtr display, IntPtr root, IntPtr window)
        {
            IntPtr top = TopLevel(display, root, window);
            if (top == IntPtr.Zero)
                return IntPtr.Zero;
            for (IntPtr current = window; ; current = ParentOf(display, current)) {
                if (HasProperty(display, current, "WM_STATE"))
                    return current;
                if (current == top || current == IntPtr.Zero)
                    break;
            }
            var pending = new Queue<IntPtr>();
            pending.Enqueue(top);
            while (pending.Count > 0) {
                foreach (IntPtr child in ChildrenOf(display, pending.Dequeue())) {
                    if (HasProperty(display, child, "WM_STATE"))
                        return child;
                    pending.Enqueue(child);
                }
            }
            return top;
        }

        // Our form's client window: the window with WM_STATE that holds the form's X window
        // while a window manager manages it, else the window WinForms maps for the form (the
        // form's X window is the client area inside it). Found this way also in the moment
        // between a window manager's reparenting and its WM_STATE.
        static IntPtr OwnClient(IntPtr display, IntPtr root, IntPtr formWindow)
        {
            if (!Exists(display, root, formWindow))
                return IntPtr.Zero;
            for (IntPtr current = formWindow; current != IntPtr.Zero && current != root;
                 current = ParentOf(display, current)) {
                if (HasProperty(display, current, "WM_STATE"))
                    return current;
            }
            IntPtr mapped = ParentOf(display, formWindow);
            return mapped == IntPtr.Zero || mapped == root ? formWindow : mapped;
        }

        // The client that parent names (see ClientOf), when it is an existing window other than
        // the root and outside ours; else zero.
        static IntPtr OwnerClient(IntPtr display, IntPtr root, IntPtr ours, IntPtr parent)
        {
            if (parent == IntPtr.Zero || parent == root || !Exists(display, root, parent))
                return IntPtr.Zero;
            if (ours != IntPtr.Zero && Exists(display, ours, parent))
                return IntPtr.Zero;
            IntPtr owner = ClientOf(display, root, parent);
            return owner == ours ? IntPtr.Zero : owner;
        }

        // Our client transient for owner and in its window group (the owner's WM_HINTS group, else
        // the owner itself); with no owner, neither.
        static void Belong(IntPtr display, IntPtr ours, IntPtr owner)
        {
            IntPtr hintsAtom = XInternAtom(display, "WM_HINTS", false);
            IntPtr[] hints = Longs(display, ours, hintsAtom, hintsAtom, WmHintsLength) ?? new IntPtr[0];
            if (hints.Length < WmHintsLength)
                Array.Resize(ref hints, WmHintsLength);
            long flags = hints[0].ToInt64();
            if (owner != IntPtr.Zero) {
                XSetTransientForHint(display, ours, owner);
                IntPtr group = owner;
                IntPtr[] ownerHints = Longs(display, owner, hintsAtom, hintsAtom, WmHintsLength);
                if (ownerHints != null && ownerHints.Length == WmHintsLength &&
                    (ownerHints[0].ToInt64() & WindowGroupHint) != 0 && ownerHints[8] != IntPtr.Zero)
                    group = ownerHints[8];
                hints[0] = new IntPtr(flags | WindowGroupHint);
                hints[8] = group;
            } else {
                XDeleteProperty(display, ours, XInternAtom(display, "WM_TRANSIENT_FOR", false));
                hints[0] = new IntPtr(flags & ~WindowGroupHint);
                hints[8] = IntPtr.Zero;
            }
            XChangeProperty(display, ours, hintsAtom, hintsAtom, 32, PropModeReplace, hints, WmHintsLength);
        }

        // The window manager's check window (EWMH), or zero when none runs.
        static IntPtr WindowManager(IntPtr display, IntPtr root)
        {
            IntPtr check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", true);
            if (check == IntPtr.Zero)
                return IntPtr.Zero;
            IntPtr[] child = Longs(display, root, check, new IntPtr(XA_WINDOW), 1);
            if (child == null || child.Length != 1 || !Exists(display, root, child[0]))
                return IntPtr.Zero;
            IntPtr[] self = Longs(display, child[0], check, new IntPtr(XA_WINDOW), 1);
            return self != null && self.Length == 1 && self[0] == child[0] ? child[0] : IntPtr.Zero;
        }

        // Whether the running window manager lists this atom in _NET_SUPPORTED.
        static bool Supports(IntPtr display, IntPtr root, string name)
        {
            if (WindowManager(display, root) == IntPtr.Zero)
                return false;
            IntPtr[] supported = Longs(display, root, XInternAtom(display, "_NET_SUPPORTED", false),
                                       new IntPtr(XA_ATOM), 4096);
            return supported != null && Array.IndexOf(supported, XInternAtom(display, name, false)) >= 0;
        }

        // The window manager's _NET_ACTIVE_WINDOW, or zero.
        static IntPtr ActiveWindow(IntPtr display, IntPtr root)
        {
            if (WindowManager(display, root) == IntPtr.Zero)
                return IntPtr.Zero;
            IntPtr[] active = Longs(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", false),
                                    new IntPtr(XA_WINDOW), 1);
            return active != null && active.Length == 1 ? active[0] : IntPtr.Zero;
        }

        // The work area of the current desktop (_NET_WORKAREA), or null.
        static Rectangle? WorkArea(IntPtr display, IntPtr root)
        {
            if (WindowManager(display, root) == IntPtr.Zero)
                return null;
            IntPtr[] areas = Longs(display, root, XInternAtom(display, "_NET_WORKAREA", false),
                                   new IntPtr(XA_CARDINAL), 4 * 64);
            if (areas == null || areas.Length < 4)
                return null;
            IntPtr[] current = Longs(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", false),
                                     new IntPtr(XA_CARDINAL), 1);
            long desktop = current != null && current.Length == 1 ? current[0].ToInt64() : 0;
            if (desktop < 0 || 4 * desktop + 4 > areas.Length)
                desktop = 0;
            int i = (int)(4 * desktop);
            var area = new Rectangle((int)areas[i].ToInt64(), (int)areas[i + 1].ToInt64(),
                                     (int)areas[i + 2].ToInt64(), (int)areas[i + 3].ToInt64());
            return area.Width > 0 && area.Height > 0 ? (Rectangle?)area : null;
        }

        const int FrameExtentsWaitMs = 200;

        // Asks the window manager the frame it will put around our unmapped client
        // (_NET_REQUEST_FRAME_EXTENTS) and waits briefly for its answer in _NET_FRAME_EXTENTS:
        // left, right, top, bottom. Null when it gives none in time.
        static Padding? RequestFrameExtents(IntPtr ours)
        {
            IntPtr display = XOpenDisplay(IntPtr.Zero);
            if (display == IntPtr.Zero)
                return null;
            try {
                IntPtr root = XDefaultRootWindow(display);
                IntPtr extents = XInternAtom(display, "_NET_FRAME_EXTENTS", false);
                XDeleteProperty(display, ours, extents);
                var e = new XClientMessageEvent {
                    type = ClientMessage, window = ours,
                    message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", false), format = 32,
                };
                XSendEvent(display, root, false, SubstructureMasks, ref e);
                XFlush(display);
                var waited = System.Diagnostics.Stopwatch.StartNew();
                do {
                    IntPtr[] values = Longs(display, ours, extents, new IntPtr(XA_CARDINAL), 4);
                    if (values != null && values.Length == 4)
                        return new Padding((int)values[0].ToInt64(), (int)values[2].ToInt64(),
                                           (int)values[1].ToInt64(), (int)values[3].ToInt64());
                    System.Threading.Thread.Sleep(5);
                } while (waited.ElapsedMilliseconds < FrameExtentsWaitMs);
                return null;
            } finally {
                XCloseDisplay(display);
            }
        }

        static bool Viewable(IntPtr display, IntPtr window)
        {
            var attributes = new XWindowAttributes();
            return XGetWindowAttributes(display, window, ref attributes) != 0 && attributes.map_state == IsViewable;
        }

        static bool HasProperty(IntPtr display, IntPtr window, string name)
        {
            IntPtr atom = XInternAtom(display, name, true);
            if (atom == IntPtr.Zero)
                return false;
            IntPtr type, count, after, data;
            int format;
            if (XGetWindowProperty(display, window, atom, IntPtr.Zero, IntPtr.Zero, false, IntPtr.Zero,
                                   out type, out format, out count, out after, out data) != 0)
                return false;
            if (data != IntPtr.Zero)
                XFree(data);
            return type != IntPtr.Zero;
        }

        // A property of 32-bit items (Xlib hands them over as C longs), at most max of them; null
        // when it is not set or has another type or format.
        static IntPtr[] Longs(IntPtr display, IntPtr window, IntPtr property, IntPtr type, int max)
        {
            IntPtr actualType, count, after, data;
            int format;
            if (XGetWindowProperty(display, window, property, IntPtr.Zero, new IntPtr(max), false, type,
                                   out actualType, out format, out count, out after, out data) != 0 ||
                data == IntPtr.Zero)
                return null;
            try {
                if (format != 32 || actualType != type)
                    return null;
                long n = Math.Min(count.ToInt64(), max);
                var values = new IntPtr[n];
                for (int i = 0; i < n; ++i)
                    values[i] = Marshal.ReadIntPtr(data, i * IntPtr.Size);
                return values;
            } finally {
                XFree(data);
            }
        }

        // bits without the given ones granted: with the MWM "all" bit set, the other bits name
        // what is taken away.
        static long Without(long bits, long taken)
        {
            return (bits & 1) != 0 ? bits | taken : bits & ~taken;
        }

        static IntPtr ParentOf(IntPtr display, IntPtr window)
        {
            IntPtr rootOut, parent, children;
            uint count;
            if (XQueryTree(display, window, out rootOut, out parent, out children, out count) == 0)
                return IntPtr.Zero;
            if (children != IntPtr.Zero)
                XFree(children);
            return parent;
        }

        static List<IntPtr> ChildrenOf(IntPtr display, IntPtr window)
        {
            var result = new List<IntPtr>();
            IntPtr rootOut, parent, children;
            uint count;
            if (XQueryTree(display, window, out rootOut, out parent, out children, out count) == 0 ||
                children == IntPtr.Zero)
                return result;
            try {
                for (int i = 0; i < count; ++i)
                    result.Add(Marshal.ReadIntPtr(children, i * IntPtr.Size));
            } finally {
                XFree(children);
            }
            return result;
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
