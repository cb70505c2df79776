// What makes a form of ours a dialog window for the desktop: its WM_CLASS (each dialog names
// itself) and its dialog type and decorations, set before each map, its modal mark while modal,
// and the focus handed back to the window it belongs to when it goes (X11.cs does the X side).
// The dialog wrappers attach their form once, on the UI thread.
using System;
using System.Runtime.CompilerServices;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal static class DialogWindow
    {
        /// <summary>The WM_CLASS class of every dialog of this assembly.</summary>
        internal const string ClassName = "Corvane2GUI";

        static readonly ConditionalWeakTable<Form, string> s_instances = new ConditionalWeakTable<Form, string>();

        /// <summary>Makes form a dialog window whose WM_CLASS instance is instance.</summary>
        internal static void Attach(Form form, string instance)
        {
            s_instances.Add(form, instance);
            form.HandleCreated += (s, e) => X11.MarkDialog(form);
            form.VisibleChanged += (s, e) => {
                if (form.IsDisposed)
                    return;
                if (form.Visible) {
                    // Raised before WinForms maps the window: what the window manager reads then.
                    X11.MarkDialog(form);
                    if (form.Modal)
                        RemarkWhenIdle(form);
                }
                else
                    X11.ReturnFocus(form);
            };
            if (form.IsHandleCreated)
                X11.MarkDialog(form);
        }

        // WinForms writes its own window type, decorations and state again when it makes a shown
        // form modal, after the map; the modal loop's first idle moment comes after that.
        static void RemarkWhenIdle(Form form)
        {
            EventHandler once = null;
            once = (s, e) => {
                Application.Idle -= once;
                if (!form.IsDisposed && form.Visible) {
                    X11.MarkDialog(form);
                    X11.MarkModal(form);
                }
            };
            Application.Idle += once;
        }

        /// <summary>The WM_CLASS instance of an attached form, or null.</summary>
        internal static string InstanceOf(Form form)
        {
            string instance;
            return s_instances.TryGetValue(form, out instance) ? instance : null;
        }
    }
}
