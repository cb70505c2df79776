// What the GUI tests read back from a shown dialog besides its pixels: a control's state and its
// place on the screen, a tab's place, the whole layout (every control's place and the size its
// text needs, list columns, rows and cells, the focus; read by DialogLayout.h), and the layout's
// problems (text that does not fit its control, controls that overlap or leave their parent). Runs in the test process's runtime, on
// the dialogs' own UI thread (Control.Invoke), against the real forms; found by window title.
using System;
using System.Collections.Generic;
using System.Drawing;
using System.Globalization;
using System.Text;
using System.Windows.Forms;

namespace Corvane2GuiTest
{
    public static class DialogProbe
    {
        static Form Find(string title)
        {
            // OpenForms belongs to the UI thread: copy it, and try again if it changed meanwhile.
            for (int attempt = 0; attempt < 5; ++attempt) {
                try {
                    var forms = new List<Form>();
                    foreach (Form f in Application.OpenForms)
                        forms.Add(f);
                    foreach (Form f in forms)
                        if (!f.IsDisposed && (string)f.Invoke((Func<string>)(() => f.Text)) == title)
                            return f;
                    return null;
                } catch (InvalidOperationException) {
                }
            }
            return null;
        }

        static string OnForm(string title, Func<Form, string> read)
        {
            Form form = Find(title);
            if (form == null)
                return "";
            return (string)form.Invoke((Func<string>)(() => read(form)));
        }

        static string Rect(Rectangle r)
        {
            return string.Format(CultureInfo.InvariantCulture, "{0} {1} {2} {3}", r.X, r.Y, r.Width, r.Height);
        }

        /// <summary>"enabled visible x y width height|text" of the named control (x, y on the
        /// screen; visible: shown with all its parents), or "" when there is none.</summary>
        public static string Describe(string title, string name)
        {
            return OnForm(title, form => {
                Control[] found = form.Controls.Find(name, true);
                if (found.Length == 0)
                    return "";
                Control c = found[0];
                Rectangle screen = c.Parent != null ? c.Parent.RectangleToScreen(c.Bounds) : c.Bounds;
                return (c.Enabled ? "1 " : "0 ") + (c.Visible ? "1 " : "0 ") + Rect(screen) + "|" + c.Text;
            });
        }

        /// <summary>The name of the control that has the keyboard focus ("" when none).</summary>
        public static string Focused(string title)
        {
            return OnForm(title, Focused);
        }

        /// <summary>The screen rectangle "x y width height" of tab `index` of the named tab control.</summary>
        public static string TabRect(string title, string name, int index)
        {
            return OnForm(title, form => {
                Control[] found = form.Controls.Find(name, true);
                var tabs = found.Length > 0 ? found[0] as TabControl : null;
                if (tabs == null || index < 0 || index >= tabs.TabCount)
                    return "";
                return Rect(tabs.RectangleToScreen(tabs.GetTabRect(index)));
            });
        }

        /// <summary>The texts of the tabs of the named tab control, one a line.</summary>
        public static string TabTexts(string title, string name)
        {
            return OnForm(title, form => {
                Control[] found = form.Controls.Find(name, true);
                var tabs = found.Length > 0 ? found[0] as TabControl : null;
                if (tabs == null)
                    return "";
                var text = new StringBuilder();
                foreach (TabPage page in tabs.TabPages)
                    text.Append(page.Text).Append('\n');
                return text.ToString();
            });
        }

        /// <summary>The nodes of the named tree view that are shown (their parents expanded), in
        /// display order, one a line: "depth\tname\tgrey\tx y width height\ttext\ttooltip" (grey:
        /// drawn in the disabled text colour; the rectangle on the screen).</summary>
        public static string TreeNodes(string title, string name)
        {
            return OnForm(title, form => {
                Control[] found = form.Controls.Find(name, true);
                var tree = found.Length > 0 ? found[0] as TreeView : null;
                if (tree == null)
                    return "";
                var text = new StringBuilder();
                AppendNodes(tree, tree.Nodes, 0, text);
                return text.ToString();
            });
        }

        static void AppendNodes(TreeView tree, TreeNodeCollection nodes, int depth, StringBuilder text)
        {
            foreach (TreeNode node in nodes) {
                bool grey = node.ForeColor.ToArgb() == SystemColors.GrayText.ToArgb();
                text.Append(depth).Append('\t').Append(node.Name).Append('\t').Append(grey ? '1' : '0').Append('\t')
                    .Append(Rect(tree.RectangleToScreen(node.Bounds))).Append('\t')
                    .Append(node.Text.Replace('\t', ' ').Replace('\n', ' ')).Append('\t')
                    .Append((node.ToolTipText ?? "").Replace('\t', ' ').Replace('\n', ' ')).Append('\n');
                if (node.IsExpanded)
                    AppendNodes(tree, node.Nodes, depth + 1, text);
            }
        }

        /// <summary>Scrolls the named tree view until the node named `node` is in view (as a user
        /// scrolls); "1" when it is there.</summary>
        public static string ScrollToNode(string title, string name, string node)
        {
            return OnForm(title, form => {
                Control[] found = form.Controls.Find(name, true);
                var tree = found.Length > 0 ? found[0] as TreeView : null;
                if (tree == null)
                    return "";
                TreeNode[] nodes = tree.Nodes.Find(node, true);
                if (nodes.Length == 0)
                    return "";
                nodes[0].EnsureVisible();
                return "1";
            });
        }

        /// <summary>The form's layout, one line per item, fields split by tabs ("" when there is
        /// no such form; x, y from the form's client origin, which is its window's origin without a
        /// window manager):
        ///   size    width height
        ///   control name x y width height clientX clientY clientWidth clientHeight holder
        ///           neededWidth neededHeight enabled text   (holder: the parent's window handle)
        ///   column  list index left width neededWidth header
        ///   cell    list row column neededWidth text
        ///   row     list row x y width height checked
        ///   focus   name   (the active control: the one that takes the keys)
        /// Needed sizes are what the control's text takes uncut, as the dialogs' own drawing
        /// measures it (DialogScale.cs), with the room the control's drawing takes around it.</summary>
        public static string Layout(string title)
        {
            return OnForm(title, form => {
                if (!form.Visible || !form.IsHandleCreated)
                    return "";
                var text = new StringBuilder();
                text.AppendFormat(CultureInfo.InvariantCulture, "size\t{0}\t{1}\n", form.ClientSize.Width,
                                  form.ClientSize.Height);
                Point origin = form.PointToScreen(Point.Empty);
                DescribeLayout(form, origin, text);
                string focused = Focused(form);
                if (focused != "")
                    text.Append("focus\t").Append(focused).Append('\n');
                return text.ToString();
            });
        }

        static string Focused(Form form)
        {
            Control c = form.ActiveControl;
            while (c is ContainerControl && ((ContainerControl)c).ActiveControl != null)
                c = ((ContainerControl)c).ActiveControl;
            return c == null ? "" : NameOf(c);
        }

        static string Fields(Rectangle r)
        {
            return string.Format(CultureInfo.InvariantCulture, "{0}\t{1}\t{2}\t{3}", r.X, r.Y, r.Width, r.Height);
        }

        static Rectangle FromOrigin(Rectangle screen, Point origin)
        {
            return new Rectangle(screen.X - origin.X, screen.Y - origin.Y, screen.Width, screen.Height);
        }

        static void DescribeLayout(Control container, Point origin, StringBuilder text)
        {
            foreach (Control c in container.Controls) {
                if (!c.Visible || !c.IsHandleCreated)
                    continue;
                var list = c as ListView;
                Size needed = Needed(c);
                Rectangle bounds = FromOrigin(container.RectangleToScreen(c.Bounds), origin);
                Rectangle client = FromOrigin(c.RectangleToScreen(c.ClientRectangle), origin);
                text.AppendFormat(CultureInfo.InvariantCulture, "control\t{0}\t{1}\t{2}\t{3}\t{4}\t{5}\t{6}\t{7}\n",
                                  c.Name, Fields(bounds), Fields(client), container.Handle.ToInt64(),
                                  needed.Width, needed.Height, c.Enabled ? 1 : 0, list != null ? "" : OneLine(c.Text));
                if (list != null)
                    DescribeList(list, client.Location, text);
                else
                    DescribeLayout(c, origin, text);
            }
        }

        static void DescribeList(ListView list, Point client, StringBuilder text)
        {
            int left = 0;
            for (int i = 0; i < list.Columns.Count; ++i) {
                ColumnHeader column = list.Columns[i];
                text.AppendFormat(CultureInfo.InvariantCulture, "column\t{0}\t{1}\t{2}\t{3}\t{4}\t{5}\n",
                                  list.Name, i, left, column.Width, ShownWidth(column.Text, list.Font, false),
                                  OneLine(column.Text));
                left += column.Width;
            }
            for (int row = 0; row < list.Items.Count; ++row) {
                ListViewItem item = list.Items[row];
                Rectangle r = list.GetItemRect(row);
                r.Offset(client);
                text.AppendFormat(CultureInfo.InvariantCulture, "row\t{0}\t{1}\t{2}\t{3}\n",
                                  list.Name, row, Fields(r), item.Checked ? 1 : 0);
                for (int col = 0; col < item.SubItems.Count && col < list.Columns.Count; ++col) {
                    string cell = item.SubItems[col].Text;
                    text.AppendFormat(CultureInfo.InvariantCulture, "cell\t{0}\t{1}\t{2}\t{3}\t{4}\n",
                                      list.Name, row, col, ShownWidth(cell, list.Font, col == 0 && list.CheckBoxes),
                                      OneLine(cell));
                }
            }
        }

        // The dialogs' scale (DialogScale.cs): the resolution over 96.
        static float Factor()
        {
            float dpi = 96f;
            try {
                using (var bitmap = new Bitmap(1, 1))
                using (Graphics g = Graphics.FromImage(bitmap))
                    dpi = g.DpiY;
            } catch (ArgumentException) {
            }
            return float.IsNaN(dpi) || dpi < 48f || dpi > 768f ? 1f : dpi / 96f;
        }

        static int Px(int pixelsAt96)
        {
            return (int)Math.Round(pixelsAt96 * Factor());
        }

        static Size Measure(string text, Font font)
        {
            return TextRenderer.MeasureText(string.IsNullOrEmpty(text) ? " " : text, font,
                                            new Size(int.MaxValue, int.MaxValue), TextFormatFlags.SingleLine);
        }

        static Size MeasureWrapped(string text, Font font, int width)
        {
            return TextRenderer.MeasureText(string.IsNullOrEmpty(text) ? " " : text, font,
                                            new Size(Math.Max(width, 1), int.MaxValue), TextFormatFlags.WordBreak);
        }

        // The least width that shows a header or a cell uncut: Mono draws their text a few pixels
        // in, after the check box in the first column.
        static int ShownWidth(string text, Font font, bool withCheckBox)
        {
            return Measure(text, font).Width + Px(withCheckBox ? 24 : 6);
        }

        // The smallest size that shows the control's text uncut, with the room the control's own
        // drawing takes around it.
        static Size Needed(Control c)
        {
            if (c is ListView || c is TextBoxBase || string.IsNullOrEmpty(c.Text))
                return Size.Empty;
            Font font = c.Font;
            if (c is CheckBox || c is RadioButton) {
                Size t = Measure(c.Text, font);
                return new Size(t.Width + 13 + 6, Math.Max(t.Height, 13));
            }
            if (c is ButtonBase) {
                Size t = Measure(c.Text, font);
                return new Size(t.Width + 8, t.Height + 6);
            }
            var label = c as Label;
            if (label != null && !label.AutoSize) {
                int inner = c.Width - c.Padding.Horizontal - (label.BorderStyle != BorderStyle.None ? 2 : 0);
                Size t = MeasureWrapped(c.Text, font, inner);
                return new Size(0, t.Height + c.Padding.Vertical);
            }
            Size s = Measure(c.Text, font);
            return new Size(s.Width + c.Padding.Horizontal, s.Height + c.Padding.Vertical);
        }

        static string OneLine(string text)
        {
            return (text ?? "").Replace('\t', ' ').Replace('\n', ' ').Replace('\r', ' ');
        }

        /// <summary>Every layout problem of the dialog, one a line ("" when none): on every page
        /// of every tab control (each shown in turn), at the form's present size, or first resized
        /// to its minimum size.</summary>
        public static string LayoutProblems(string title, bool atMinimumSize)
        {
            return OnForm(title, form => {
                if (atMinimumSize)
                    form.Size = form.MinimumSize;
                var problems = new StringBuilder();
                var tabControls = new List<TabControl>();
                Collect(form, tabControls);
                if (tabControls.Count == 0)
                    Check(form, problems);
                foreach (TabControl tabs in tabControls) {
                    TabStripProblems(tabs, problems);
                    int selected = tabs.SelectedIndex;
                    for (int i = 0; i < tabs.TabCount; ++i) {
                        tabs.SelectedIndex = i;
                        form.PerformLayout();
                        Check(form, problems);
                    }
                    tabs.SelectedIndex = selected;
                }
                return problems.ToString();
            });
        }

        // Every tab of the strip in full view: inside the tab control, none over another (a strip
        // that scrolls hides the tabs behind its arrows), each as wide as its caption.
        static void TabStripProblems(TabControl tabs, StringBuilder problems)
        {
            Rectangle inside = new Rectangle(Point.Empty, tabs.Size);
            var rects = new List<Rectangle>();
            for (int i = 0; i < tabs.TabCount; ++i) {
                Rectangle r = tabs.GetTabRect(i);
                string caption = tabs.TabPages[i].Text;
                if (r.Width <= 0 || r.Height <= 0 || !inside.Contains(r))
                    problems.AppendFormat("tab \"{0}\" of {1} ({2}) is not in view in {3}\n", caption, NameOf(tabs),
                                          Rect(r), Rect(inside));
                int need = TextRenderer.MeasureText(caption, tabs.Font).Width;
                if (r.Width < need)
                    problems.AppendFormat("tab \"{0}\" of {1} is {2} wide, its caption needs {3}\n", caption,
                                          NameOf(tabs), r.Width, need);
                // The selected tab is drawn 2 pixels larger on each side, over its neighbours.
                Rectangle core = Rectangle.Inflate(r, -2, -2);
                foreach (Rectangle other in rects)
                    if (Rectangle.Inflate(other, -2, -2).IntersectsWith(core))
                        problems.AppendFormat("tab \"{0}\" of {1} ({2}) overlaps another tab ({3})\n", caption,
                                              NameOf(tabs), Rect(r), Rect(other));
                rects.Add(r);
            }
        }

        static void Collect(Control parent, List<TabControl> tabControls)
        {
            foreach (Control c in parent.Controls) {
                if (c is TabControl)
                    tabControls.Add((TabControl)c);
                Collect(c, tabControls);
            }
        }

        static string NameOf(Control c)
        {
            return string.IsNullOrEmpty(c.Name) ? c.GetType().Name + " \"" + c.Text + "\"" : c.Name;
        }

        // The visible controls under parent: each inside its parent, no two siblings overlapping,
        // the text of each fitting it.
        static void Check(Control parent, StringBuilder problems)
        {
            var shown = new List<Control>();
            foreach (Control c in parent.Controls)
                if (c.Visible)
                    shown.Add(c);
            Rectangle inside = new Rectangle(Point.Empty, parent.ClientSize);
            foreach (Control c in shown) {
                if (!inside.Contains(c.Bounds) && !(parent is ScrollableControl && ((ScrollableControl)parent).AutoScroll))
                    problems.AppendFormat("{0} ({1}) is outside {2} ({3})\n", NameOf(c), Rect(c.Bounds),
                                          NameOf(parent), Rect(inside));
                string cut = TextProblem(c);
                if (cut != null)
                    problems.AppendFormat("{0}: {1}\n", NameOf(c), cut);
                // Composite controls (number boxes, lists) lay out their own parts.
                if (c is Panel || c is GroupBox || c is TabControl || c is SplitContainer || c is UserControl)
                    Check(c, problems);
            }
            for (int i = 0; i < shown.Count; ++i)
                for (int j = i + 1; j < shown.Count; ++j)
                    if (shown[i].Bounds.IntersectsWith(shown[j].Bounds) && !(parent is TabControl))
                        problems.AppendFormat("{0} ({1}) overlaps {2} ({3})\n", NameOf(shown[i]),
                                              Rect(shown[i].Bounds), NameOf(shown[j]), Rect(shown[j].Bounds));
        }

        // Why the control's text does not fit it, or null.
        static string TextProblem(Control c)
        {
            string text = c.Text;
            if (c is TextBoxBase || c is ComboBox || c is UpDownBase) {
                int least = c.Font.Height + 2;
                return c.Height < least ? string.Format("{0} high, its text needs {1}", c.Height, least) : null;
            }
            if (string.IsNullOrEmpty(text) || c is Form || c is TabPage || c is Panel)
                return null;
            int extra;
            if (c is Button)
                extra = 8;
            else if (c is CheckBox || c is RadioButton)
                extra = 18 + c.Font.Height / 2;
            else if (c is Label || c is GroupBox)
                extra = 0;
            else
                return null;
            var label = c as Label;
            // A label wraps when it is two lines high: lines as drawn (a font scaled for the
            // resolution has a Font.Height that counts the resolution twice).
            int line = Math.Min(c.Font.Height, TextRenderer.MeasureText("Ag", c.Font).Height);
            bool wraps = label != null && !label.AutoSize && c.Height >= 2 * line;
            Size room = new Size(Math.Max(1, c.ClientSize.Width - extra), int.MaxValue);
            TextFormatFlags flags = TextFormatFlags.NoPrefix | (wraps ? TextFormatFlags.WordBreak : TextFormatFlags.SingleLine);
            if (c is Button || c is CheckBox || c is RadioButton || c is Label && ((Label)c).UseMnemonic)
                flags &= ~TextFormatFlags.NoPrefix;
            // Measured as the control draws, at the screen's resolution.
            Size need;
            using (Graphics g = c.CreateGraphics()) {
                need = TextRenderer.MeasureText(g, text, c.Font, room, flags);
                // The toolkit's TextRenderer does not wrap when it measures: a wrapping label's
                // height is measured with the width kept to.
                if (wraps)
                    need = new Size(Math.Min(need.Width, room.Width),
                                    (int)Math.Ceiling(g.MeasureString(text, c.Font, room.Width).Height));
            }
            if (c is GroupBox)
                return need.Width + 16 > c.Width ? string.Format("caption needs {0} of {1}", need.Width + 16, c.Width) : null;
            if (need.Width > room.Width)
                return string.Format("\"{0}\" needs {1} wide, has {2}", text, need.Width + extra, c.ClientSize.Width);
            if (need.Height > c.ClientSize.Height)
                return string.Format("\"{0}\" needs {1} high, has {2}", text, need.Height, c.ClientSize.Height);
            return null;
        }
    }
}
