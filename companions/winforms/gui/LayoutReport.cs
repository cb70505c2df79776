// What a form shows, for the GUI tests' layout checks (tests/gui/XSession.h, ReadLayout): when the
// environment variable CORVANE2GUI_LAYOUT_REPORT is 1, the form's top-level X window carries the
// property _CORVANE2_LAYOUT (UTF-8 text), renewed four times a second while it changes. The tests
// read each control's geometry from the X server, through the window named here; the report adds
// only what the server cannot know: which control a window is, the size its text needs, the list
// columns and cells, and which control has the focus. One line per item, fields split by tabs:
//   control <name> <x window> <needed width> <needed height> <enabled 0/1> <text>
//   column  <list name> <index> <left> <width> <needed width> <header>
//   cell    <list name> <row> <column> <needed width> <text>
//   row     <list name> <row> <x> <y> <width> <height> <checked 0/1>  (in the list's client window)
//   focus   <name>   (the active control: the one that takes the keys)
// Without the variable nothing is reported and no timer runs.
using System;
using System.Drawing;
using System.Globalization;
using System.Text;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class LayoutReport : IDisposable
    {
        const int PropModeReplace = 0;

        internal static readonly bool Enabled =
            Environment.GetEnvironmentVariable("CORVANE2GUI_LAYOUT_REPORT") == "1";

        readonly Form m_form;
        readonly Timer m_timer;
        string m_published;

        /// <summary>Starts reporting the form's layout when reports are enabled; else does nothing.</summary>
        internal LayoutReport(Form form)
        {
            m_form = form;
            if (!Enabled)
                return;
            m_timer = new Timer { Interval = 250 };
            m_timer.Tick += (s, e) => Publish();
            form.Shown += (s, e) => Publish();
            form.VisibleChanged += (s, e) => {
                if (form.Visible)
                    m_timer.Start();
                else
                    m_timer.Stop();
            };
        }

        public void Dispose()
        {
            if (m_timer != null)
                m_timer.Dispose();
        }

        void Publish()
        {
            if (m_form.IsDisposed || !m_form.Visible || !m_form.IsHandleCreated)
                return;
            var text = new StringBuilder();
            Describe(m_form, text);
            Control focused = Focused(m_form);
            if (focused != null)
                text.Append("focus\t").Append(focused.Name).Append('\n');
            string report = text.ToString();
            if (report == m_published)
                return;
            IntPtr display = X11.XOpenDisplay(IntPtr.Zero);
            if (display == IntPtr.Zero)
                return;
            try {
                IntPtr root, parent, children;
                uint count;
                if (X11.XQueryTree(display, m_form.Handle, out root, out parent, out children, out count) == 0)
                    return;
                if (children != IntPtr.Zero)
                    X11.XFree(children);
                // Mono gives every control a window holding its client window (Handle); a form's
                // outer window is the top-level one.
                IntPtr property = X11.XInternAtom(display, "_CORVANE2_LAYOUT", false);
                IntPtr type = X11.XInternAtom(display, "UTF8_STRING", false);
                byte[] bytes = Encoding.UTF8.GetBytes(report);
                X11.XChangeProperty(display, parent, property, type, 8, PropModeReplace, bytes, bytes.Length);
                X11.XFlush(display);
                m_published = report;
            } finally {
                X11.XCloseDisplay(display);
            }
        }

        // The control that takes the keys while the window has the keyboard.
        static Control Focused(ContainerControl container)
        {
            Control active = container.ActiveControl;
            var inner = active as ContainerControl;
            return inner != null && inner.ActiveControl != null ? Focused(inner) : active;
        }

        static void Describe(Control container, StringBuilder text)
        {
            foreach (Control c in container.Controls) {
                if (!c.Visible || !c.IsHandleCreated)
                    continue;
                var list = c as ListView;
                Size needed = Needed(c);
                text.AppendFormat(CultureInfo.InvariantCulture, "control\t{0}\t{1}\t{2}\t{3}\t{4}\t{5}\n",
                                  c.Name, c.Handle.ToInt64(), needed.Width, needed.Height, c.Enabled ? 1 : 0,
                                  list != null ? "" : OneLine(c.Text));
                if (list != null)
                    DescribeList(list, text);
                else
                    Describe(c, text);
            }
        }

        static void DescribeList(ListView list, StringBuilder text)
        {
            int left = 0;
            for (int i = 0; i < list.Columns.Count; ++i) {
                ColumnHeader column = list.Columns[i];
                text.AppendFormat(CultureInfo.InvariantCulture, "column\t{0}\t{1}\t{2}\t{3}\t{4}\t{5}\n",
                                  list.Name, i, left, column.Width,
                                  ListColumns.ShownWidth(column.Text, list.Font, false), OneLine(column.Text));
                left += column.Width;
            }
            for (int row = 0; row < list.Items.Count; ++row) {
                ListViewItem item = list.Items[row];
                Rectangle r = list.GetItemRect(row);
                text.AppendFormat(CultureInfo.InvariantCulture, "row\t{0}\t{1}\t{2}\t{3}\t{4}\t{5}\t{6}\n",
                                  list.Name, row, r.X, r.Y, r.Width, r.Height, item.Checked ? 1 : 0);
                for (int col = 0; col < item.SubItems.Count && col < list.Columns.Count; ++col) {
                    string cell = item.SubItems[col].Text;
                    text.AppendFormat(CultureInfo.InvariantCulture, "cell\t{0}\t{1}\t{2}\t{3}\t{4}\n",
                                      list.Name, row, col,
                                      ListColumns.ShownWidth(cell, list.Font, col == 0 && list.CheckBoxes),
                                      OneLine(cell));
                }
            }
        }

        // The smallest size that shows the control's text uncut, with the room the control's own
        // drawing takes around it.
        static Size Needed(Control c)
        {
            if (c is ListView || c is TextBoxBase || string.IsNullOrEmpty(c.Text))
                return Size.Empty;
            Font font = c.Font;
            if (c is CheckBox || c is RadioButton) {
                Size t = DialogScale.Measure(c.Text, font);
                return new Size(t.Width + 13 + 6, Math.Max(t.Height, 13));
            }
            if (c is ButtonBase) {
                Size t = DialogScale.Measure(c.Text, font);
                return new Size(t.Width + 8, t.Height + 6);
            }
            var label = c as Label;
            if (label != null && !label.AutoSize) {
                int inner = c.Width - c.Padding.Horizontal - (label.BorderStyle != BorderStyle.None ? 2 : 0);
                Size t = DialogScale.MeasureWrapped(c.Text, font, inner);
                return new Size(0, t.Height + c.Padding.Vertical);
            }
            Size s = DialogScale.Measure(c.Text, font);
            return new Size(s.Width + c.Padding.Horizontal, s.Height + c.Padding.Vertical);
        }

        static string OneLine(string text)
        {
            return (text ?? "").Replace('\t', ' ').Replace('\n', ' ').Replace('\r', ' ');
        }
    }

    /// <summary>Widths of list columns: what the dialogs give a header and a cell, and the least
    /// that shows one uncut (Mono draws a header's and a cell's text a few pixels in, after the
    /// check box in the first column).</summary>
    internal static class ListColumns
    {
        internal static int ShownWidth(string text, Font font, bool withCheckBox)
        {
            return DialogScale.Measure(text, font).Width + DialogScale.Px(withCheckBox ? 24 : 6);
        }

        internal static int HeaderWidth(string header, Font font)
        {
            return DialogScale.Measure(header, font).Width + DialogScale.Px(12);
        }

        internal static int CellWidth(string cell, Font font, bool withCheckBox)
        {
            return DialogScale.Measure(cell, font).Width + DialogScale.Px(withCheckBox ? 30 : 12);
        }
    }
}
