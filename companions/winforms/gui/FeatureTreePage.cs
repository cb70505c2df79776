// The control dialog's "All features" page: every feature of the camera's feature model in its
// categories, filtered by visibility (Beginner, Expert, Guru) and by a search on the name or the
// display name, and an editor for the selected feature made for its type (a box, a slider, the
// unit and the increment for numbers; the entries available now for enumerations; a check box; an
// Execute button; text). Features that cannot be changed now are grey, with the reason. A value the
// camera's model refuses is never sent: the model's reason is shown at the row and the camera
// keeps its value. The rows in view are read again at the camera's polling time for the feature,
// else twice a second; after a write, the features it invalidates are read again at once.
//
// Every camera request runs on the dialog's camera thread (CameraWorker) and comes back through
// UiThread.Post; the page never waits for the camera. Results of an earlier connection are
// dropped (a generation count).
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Drawing;
using System.Globalization;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class FeatureTreePage : UserControl
    {
        const int DefaultPollMs = 500;  // rows without a declared polling time: twice a second
        const int TickMs = 100;

        /// <summary>The last value and state read of one feature (UI thread).</summary>
        sealed class Row
        {
            internal string Value = "";
            internal CameraStatus ReadStatus = CameraStatus.NotOpen;
            internal string ReadReason = "";
            internal FeatureState State;
            internal string StateReason = "";
            internal long ReadAt = long.MinValue;   // Stopwatch ticks of the last read asked
            internal string Refused;                // the model's reason for the last refused value
        }

        sealed class Reading
        {
            internal string Name, Value = "", ReadReason = "", StateReason = "";
            internal CameraStatus ReadStatus;
            internal FeatureState State;
        }

        readonly ControlForm m_form;
        readonly CameraWorker m_worker;
        ManagedCameraBase m_camera;     // the open camera, or null
        int m_generation;
        bool m_loading;
        Dictionary<string, FeatureInfo> m_infos = new Dictionary<string, FeatureInfo>();
        string[] m_top = new string[0];  // the root's categories, then the features no category reaches
        readonly Dictionary<string, Row> m_rows = new Dictionary<string, Row>();
        readonly Dictionary<string, TreeNode> m_nodes = new Dictionary<string, TreeNode>();
        bool m_batchRunning;
        bool m_updating;
        string m_selected;
        string m_sliderPending;     // a slider value to write once the write in flight is done
        bool m_sliderWriting;
        bool m_valueTyped;          // the value box holds text the user typed and did not write yet

        readonly Label m_visibilityCaption, m_searchCaption;
        readonly ComboBox m_visibility;
        readonly TextBox m_search;
        readonly TreeView m_tree;
        readonly TextBox m_name, m_value, m_range, m_access, m_message, m_description;
        readonly ComboBox m_entries;
        readonly CheckBox m_check;
        readonly Button m_execute;
        readonly TrackBar m_slider;
        readonly Timer m_timer;

        internal FeatureTreePage(ControlForm form, CameraWorker worker)
        {
            m_form = form;
            m_worker = worker;
            Name = "featureTreePage";
            AutoScroll = true;

            m_visibilityCaption = new Label { Name = "featureVisibilityCaption", Text = "&Visibility", AutoSize = false, TextAlign = ContentAlignment.MiddleLeft };
            m_visibility = new ComboBox { Name = "featureVisibility", AccessibleName = "Visibility", DropDownStyle = ComboBoxStyle.DropDownList };
            m_visibility.Items.AddRange(new object[] { "Beginner", "Expert", "Guru" });
            m_visibility.SelectedIndex = 0;
            m_visibility.SelectedIndexChanged += (s, e) => Rebuild();
            m_searchCaption = new Label { Name = "featureSearchCaption", Text = "Sea&rch", AutoSize = false, TextAlign = ContentAlignment.MiddleLeft };
            m_search = new TextBox { Name = "featureSearch", AccessibleName = "Search features by name" };
            m_search.TextChanged += (s, e) => Rebuild();
            m_tree = new TreeView {
                Name = "featureTree", AccessibleName = "Features", HideSelection = false, ShowNodeToolTips = true,
                FullRowSelect = true,
            };
            m_tree.AfterSelect += (s, e) => Select(e.Node != null ? e.Node.Name : null);
            m_name = ReadOnlyText("featureName", false);
            m_value = new TextBox { Name = "featureValue", AccessibleName = "Value" };
            m_value.TextChanged += (s, e) => { if (!m_updating) m_valueTyped = true; };
            m_value.KeyDown += (s, e) => {
                if (e.KeyCode == Keys.Return) {
                    e.SuppressKeyPress = true;
                    e.Handled = true;
                    WriteTyped();
                } else if (e.KeyCode == Keys.Escape) {
                    e.Handled = true;
                    m_valueTyped = false;
                    ShowEditor();
                }
            };
            m_entries = new ComboBox { Name = "featureEntries", AccessibleName = "Entry", DropDownStyle = ComboBoxStyle.DropDownList };
            m_entries.SelectedIndexChanged += (s, e) => {
                if (!m_updating && m_selected != null && m_entries.SelectedIndex >= 0)
                    Write(m_selected, (string)m_entries.SelectedItem);
            };
            m_check = new CheckBox { Name = "featureCheck", Text = "On", AutoSize = false };
            m_check.CheckedChanged += (s, e) => {
                if (!m_updating && m_selected != null)
                    Write(m_selected, m_check.Checked ? "true" : "false");
            };
            m_execute = new Button { Name = "featureExecute", Text = "E&xecute", AccessibleName = "Execute" };
            m_execute.Click += (s, e) => { if (m_selected != null) Execute(m_selected); };
            m_slider = new TrackBar {
                Name = "featureSlider", AccessibleName = "Value slider", AutoSize = false, Minimum = 0,
                Maximum = SliderScale.Steps, TickStyle = TickStyle.None, SmallChange = SliderScale.Steps / 100,
                LargeChange = SliderScale.Steps / 10,
            };
            m_slider.ValueChanged += (s, e) => { if (!m_updating) SliderMoved(); };
            m_range = ReadOnlyText("featureRange", false);
            m_access = ReadOnlyText("featureAccess", false);
            m_message = ReadOnlyText("featureMessage", true);
            m_message.ForeColor = Color.DarkRed;
            m_description = ReadOnlyText("featureDescription", true);

            Controls.AddRange(new Control[] {
                m_visibilityCaption, m_visibility, m_searchCaption, m_search, m_tree, m_name, m_value, m_entries,
                m_check, m_execute, m_range, m_slider, m_access, m_message, m_description,
            });
            m_timer = new Timer { Interval = TickMs };
            m_timer.Tick += (s, e) => PollVisibleRows();
            m_timer.Start();
            ShowEditor();
        }

        TextBox ReadOnlyText(string name, bool multiline)
        {
            var box = new TextBox {
                Name = name, AccessibleName = name, ReadOnly = true, BorderStyle = BorderStyle.None, Multiline = true,
                WordWrap = multiline, TabStop = multiline, AutoSize = false,
            };
            box.BackColor = SystemColors.Control;
            return box;
        }

        protected override void Dispose(bool disposing)
        {
            if (disposing)
                m_timer.Dispose();
            base.Dispose(disposing);
        }

        // ---- the camera ----

        /// <summary>UI thread: the dialog's camera is open (camera) or not (null).</summary>
        internal void ShowCamera(ManagedCameraBase camera)
        {
            if (camera == m_camera)
                return;
            m_camera = camera;
            int generation = ++m_generation;
            m_infos = new Dictionary<string, FeatureInfo>();
            m_top = new string[0];
            m_rows.Clear();
            m_batchRunning = m_sliderWriting = false;
            m_sliderPending = null;
            m_selected = null;
            m_loading = camera != null;
            Rebuild();
            if (camera == null)
                return;
            m_worker.Enqueue(() => LoadTree(camera, generation));
        }

        // Camera thread: the tree and every feature's metadata (no request to the camera).
        void LoadTree(ManagedCameraBase camera, int generation)
        {
            ManagedFeatures features = camera.Features;
            string[] names;
            var infos = new Dictionary<string, FeatureInfo>();
            if (features.GetNames(out names) == CameraStatus.Ok) {
                foreach (string name in names) {
                    FeatureInfo info;
                    if (features.GetInfo(name, out info) == CameraStatus.Ok)
                        infos[name] = info;
                }
            }
            var reached = new HashSet<string>();
            var top = new List<string>();
            FeatureInfo root;
            if (infos.TryGetValue(features.RootName, out root)) {
                reached.Add(root.Name);
                var pending = new Stack<string>(root.Children);
                top.AddRange(root.Children);
                while (pending.Count > 0) {
                    string name = pending.Pop();
                    FeatureInfo info;
                    if (!reached.Add(name) || !infos.TryGetValue(name, out info))
                        continue;
                    foreach (string child in info.Children)
                        pending.Push(child);
                }
            }
            foreach (string name in infos.Keys)
                if (!reached.Contains(name) && infos[name].Type != FeatureType.Category)
                    top.Add(name);
            string[] topNames = top.ToArray();
            UiThread.Post(() => {
                if (generation != m_generation)
                    return;
                m_infos = infos;
                m_top = topNames;
                m_loading = false;
                Rebuild();
            });
        }

        // ---- the tree ----

        FeatureVisibility Shown { get { return (FeatureVisibility)Math.Max(0, m_visibility.SelectedIndex); } }

        bool Matches(FeatureInfo info)
        {
            if (info.Visibility == FeatureVisibility.Invisible || info.Visibility > Shown)
                return false;
            string search = m_search.Text.Trim();
            return search.Length == 0 ||
                   info.Name.IndexOf(search, StringComparison.OrdinalIgnoreCase) >= 0 ||
                   (info.DisplayName ?? "").IndexOf(search, StringComparison.OrdinalIgnoreCase) >= 0;
        }

        static string Display(FeatureInfo info)
        {
            return string.IsNullOrEmpty(info.DisplayName) ? info.Name : info.DisplayName;
        }

        // The node of a category with its shown features (null when none is shown), or of a feature.
        TreeNode NodeFor(string name, HashSet<string> path)
        {
            FeatureInfo info;
            if (!m_infos.TryGetValue(name, out info) || !path.Add(name))
                return null;
            try {
                if (info.Type != FeatureType.Category) {
                    if (!Matches(info))
                        return null;
                    var node = new TreeNode(Display(info)) { Name = name };
                    m_nodes[name] = node;
                    ShowRow(name);
                    return node;
                }
                if (info.Visibility == FeatureVisibility.Invisible || info.Visibility > Shown)
                    return null;
                var category = new TreeNode(Display(info)) { Name = name };
                foreach (string child in info.Children) {
                    TreeNode childNode = NodeFor(child, path);
                    if (childNode != null)
                        category.Nodes.Add(childNode);
                }
                return category.Nodes.Count > 0 ? category : null;
            } finally {
                path.Remove(name);
            }
        }

        void Rebuild()
        {
            string selected = m_selected;
            m_updating = true;
            m_tree.BeginUpdate();
            try {
                m_tree.Nodes.Clear();
                m_nodes.Clear();
                if (m_camera == null) {
                    m_tree.Nodes.Add(new TreeNode("Not connected.") { Name = "" });
                } else if (m_loading) {
                    m_tree.Nodes.Add(new TreeNode("Reading the camera's features\u2026") { Name = "" });
                } else {
                    foreach (string name in m_top) {
                        TreeNode node = NodeFor(name, new HashSet<string>());
                        if (node != null)
                            m_tree.Nodes.Add(node);
                    }
                    if (m_tree.Nodes.Count == 0)
                        m_tree.Nodes.Add(new TreeNode(m_infos.Count == 0 ? "The camera has no feature model."
                                                                          : "No feature matches.") { Name = "" });
                    m_tree.ExpandAll();
                }
                TreeNode again;
                if (selected != null && m_nodes.TryGetValue(selected, out again))
                    m_tree.SelectedNode = again;
                else
                    selected = null;
            } finally {
                m_tree.EndUpdate();
                m_updating = false;
            }
            if (selected != null && m_tree.SelectedNode != null)
                m_tree.SelectedNode.EnsureVisible();
            Select(selected);
        }

        static bool Greyed(Row row, out string reason)
        {
            reason = "";
            if (row == null)
                return false;
            if (row.State == null) {
                reason = row.StateReason.Length > 0 ? row.StateReason : row.ReadReason;
                return row.ReadStatus != CameraStatus.Ok;
            }
            FeatureState s = row.State;
            if (!s.Implemented)
                reason = "not implemented by this camera";
            else if (!s.Available)
                reason = "not available now";
            else if (s.Locked)
                reason = "locked" + (s.LockedBy.Length > 0 ? " by " + s.LockedBy : "");
            else if (s.Access == FeatureAccess.ReadOnly)
                reason = "read-only";
            else if (s.Access == FeatureAccess.None)
                reason = "not accessible now";
            return reason.Length > 0;
        }

        // A feature's node text and colour from what was read last.
        void ShowRow(string name)
        {
            TreeNode node;
            FeatureInfo info;
            if (!m_nodes.TryGetValue(name, out node) || !m_infos.TryGetValue(name, out info))
                return;
            Row row;
            m_rows.TryGetValue(name, out row);
            string text = Display(info);
            if (row != null && info.Type != FeatureType.Command) {
                if (row.ReadStatus == CameraStatus.Ok)
                    text += " = " + row.Value + (info.Unit.Length > 0 && IsNumber(info) ? " " + info.Unit : "");
                else if (row.ReadReason.Length > 0)
                    text += " (" + row.ReadReason + ")";
            }
            string reason;
            bool grey = Greyed(row, out reason);
            if (row != null && row.Refused != null)
                text += " \u2014 refused: " + row.Refused;
            if (node.Text != text)
                node.Text = text;
            Color colour = grey ? SystemColors.GrayText : row != null && row.Refused != null ? Color.DarkRed : m_tree.ForeColor;
            if (node.ForeColor != colour)
                node.ForeColor = colour;
            string tip = (grey ? Capitalised(reason) + ". " : "") + (info.ToolTip.Length > 0 ? info.ToolTip : info.Description);
            if (node.ToolTipText != tip)
                node.ToolTipText = tip;
        }

        static bool IsNumber(FeatureInfo info)
        {
            return info.Type == FeatureType.Integer || info.Type == FeatureType.Float;
        }

        static string Capitalised(string text)
        {
            return text.Length == 0 ? text : char.ToUpperInvariant(text[0]) + text.Substring(1);
        }

        // ---- reading ----

        // The feature rows the tree shows now (expanded and in view), with the selected one.
        List<string> RowsInView()
        {
            var names = new List<string>();
            Rectangle view = m_tree.ClientRectangle;
            foreach (KeyValuePair<string, TreeNode> pair in m_nodes) {
                TreeNode node = pair.Value;
                bool expanded = true;
                for (TreeNode p = node.Parent; p != null && expanded; p = p.Parent)
                    expanded = p.IsExpanded;
                if (expanded && (view.IntersectsWith(node.Bounds) || pair.Key == m_selected))
                    names.Add(pair.Key);
            }
            return names;
        }

        long IntervalTicks(string name)
        {
            FeatureInfo info;
            long ms = m_infos.TryGetValue(name, out info) && info.PollingTimeMs > 0 ? info.PollingTimeMs : DefaultPollMs;
            return Stopwatch.Frequency * ms / 1000;
        }

        void PollVisibleRows()
        {
            if (m_camera == null || m_loading || m_batchRunning || !Visible || m_nodes.Count == 0)
                return;
            long now = Stopwatch.GetTimestamp();
            var due = new List<string>();
            foreach (string name in RowsInView()) {
                Row row;
                if (!m_rows.TryGetValue(name, out row))
                    m_rows[name] = row = new Row();
                if (row.ReadAt == long.MinValue || now - row.ReadAt >= IntervalTicks(name)) {
                    row.ReadAt = now;
                    due.Add(name);
                }
            }
            if (due.Count > 0) {
                m_batchRunning = true;
                ReadLater(due.ToArray(), () => m_batchRunning = false);
            }
        }

        // Reads the features on the camera thread and shows them; then runs done on the UI thread.
        void ReadLater(string[] names, Action done)
        {
            ManagedCameraBase camera = m_camera;
            int generation = m_generation;
            m_worker.Enqueue(() => {
                Reading[] readings = Read(camera, names);
                UiThread.Post(() => {
                    if (generation != m_generation)
                        return;
                    Show(readings);
                    if (done != null)
                        done();
                });
            });
        }

        // Camera thread.
        static Reading[] Read(ManagedCameraBase camera, string[] names)
        {
            ManagedFeatures features = camera.Features;
            var readings = new Reading[names.Length];
            for (int i = 0; i < names.Length; ++i) {
                var r = new Reading { Name = names[i] };
                r.ReadStatus = features.Read(names[i], out r.Value, out r.ReadReason);
                features.GetState(names[i], out r.State, out r.StateReason);
                readings[i] = r;
                if (r.ReadStatus == CameraStatus.ControlLost || r.ReadStatus == CameraStatus.NotOpen)
                    break;
            }
            return Array.FindAll(readings, r => r != null);
        }

        void Show(Reading[] readings)
        {
            long now = Stopwatch.GetTimestamp();
            foreach (Reading r in readings) {
                Row row;
                if (!m_rows.TryGetValue(r.Name, out row))
                    m_rows[r.Name] = row = new Row { ReadAt = now };
                row.Value = r.Value;
                row.ReadStatus = r.ReadStatus;
                row.ReadReason = r.ReadReason;
                row.State = r.State;
                row.StateReason = r.StateReason;
                ShowRow(r.Name);
                if (r.Name == m_selected)
                    ShowEditor();
            }
        }

        // ---- writing ----

        void Write(string name, string text)
        {
            Change(name, text, false, null);
        }

        void Execute(string name)
        {
            Change(name, null, true, null);
        }

        // Writes (or executes) on the camera thread, then reads the feature and every feature the
        // write invalidates again at once; a refusal is shown at the row with the model's reason.
        void Change(string name, string text, bool execute, Action done)
        {
            FeatureInfo info;
            if (m_camera == null || !m_infos.TryGetValue(name, out info))
                return;
            ManagedCameraBase camera = m_camera;
            int generation = m_generation;
            var again = new List<string> { name };
            foreach (string other in info.Invalidates)
                if (!again.Contains(other) && m_infos.ContainsKey(other))
                    again.Add(other);
            m_worker.Enqueue(() => {
                ManagedFeatures features = camera.Features;
                string reason;
                CameraStatus status = execute ? features.Execute(name, out reason) : features.Write(name, text, out reason);
                Reading[] readings = Read(camera, again.ToArray());
                UiThread.Post(() => {
                    if (generation != m_generation)
                        return;
                    Row row;
                    if (!m_rows.TryGetValue(name, out row))
                        m_rows[name] = row = new Row();
                    row.Refused = status == CameraStatus.Ok ? null : Refusal(text, status, reason, execute);
                    if (status == CameraStatus.Ok && name == m_selected)
                        m_valueTyped = false;
                    Show(readings);
                    ShowRow(name);
                    if (name == m_selected)
                        ShowEditor();
                    if (done != null)
                        done();
                });
            });
        }

        static string Refusal(string text, CameraStatus status, string reason, bool execute)
        {
            string why = reason.Length > 0 ? reason : status.ToString();
            return (execute ? "not executed: " : "") + why + " (" + status + ")";
        }

        void WriteTyped()
        {
            FeatureInfo info;
            if (m_selected == null || !m_infos.TryGetValue(m_selected, out info) || m_value.ReadOnly)
                return;
            Write(m_selected, m_value.Text.Trim());
        }

        void SliderMoved()
        {
            FeatureInfo info;
            Row row;
            if (m_selected == null || !m_infos.TryGetValue(m_selected, out info) || !m_rows.TryGetValue(m_selected, out row) ||
                row.State == null)
                return;
            FeatureState s = row.State;
            bool log = info.Representation == FeatureRepresentation.Logarithmic;
            double value = SliderScale.FromSlider(m_slider.Value, s.Min, s.Max, log);
            string text;
            if (info.Type == FeatureType.Integer) {
                // The slider's positions are the values the camera takes: on its increment.
                double step = s.Increment > 0 ? s.Increment : 1;
                double k = Math.Round((value - s.Min) / step);
                double v = s.Min + k * step;
                if (v > s.Max)
                    v -= step;
                text = ((long)v).ToString(CultureInfo.InvariantCulture);
            } else {
                text = value.ToString("R", CultureInfo.InvariantCulture);
            }
            m_sliderPending = text;
            WritePendingSlider();
        }

        // One slider write at a time; the newest position is written when the last write is done.
        void WritePendingSlider()
        {
            if (m_sliderWriting || m_sliderPending == null || m_selected == null)
                return;
            string text = m_sliderPending;
            m_sliderPending = null;
            m_sliderWriting = true;
            Change(m_selected, text, false, () => {
                m_sliderWriting = false;
                WritePendingSlider();
            });
        }

        // ---- the editor of the selected feature ----

        void Select(string name)
        {
            if (m_updating)
                return;
            if (name != null && !m_infos.ContainsKey(name))
                name = null;
            if (name != m_selected) {
                m_selected = name;
                m_valueTyped = false;
                m_sliderPending = null;
                if (name != null) {
                    Row row;
                    if (!m_rows.TryGetValue(name, out row))
                        m_rows[name] = row = new Row();
                    row.ReadAt = Stopwatch.GetTimestamp();
                    ReadLater(new[] { name }, null);
                }
            }
            ShowEditor();
        }

        static string Number(double value)
        {
            return value.ToString("G10", CultureInfo.InvariantCulture);
        }

        void ShowEditor()
        {
            FeatureInfo info = null;
            Row row = null;
            if (m_selected != null && m_infos.TryGetValue(m_selected, out info))
                m_rows.TryGetValue(m_selected, out row);
            m_updating = true;
            try {
                bool number = info != null && IsNumber(info);
                bool text = info != null && (number || info.Type == FeatureType.String || info.Type == FeatureType.Register);
                m_value.Visible = text;
                m_slider.Visible = number;
                m_entries.Visible = info != null && info.Type == FeatureType.Enumeration;
                m_check.Visible = info != null && info.Type == FeatureType.Boolean;
                m_execute.Visible = info != null && info.Type == FeatureType.Command;
                if (info == null) {
                    m_name.Text = m_camera == null ? "" : "Select a feature to see and change it.";
                    m_range.Text = m_access.Text = m_message.Text = m_description.Text = "";
                    PerformLayout();
                    return;
                }
                m_name.Text = Display(info) + " (" + info.Name + ", " + info.Type.ToString().ToLowerInvariant() + ", " +
                              info.Visibility + ")";
                string description = info.Description.Length > 0 ? info.Description : info.ToolTip;
                m_description.Text = description;
                ShowDescriptionScrollBar();
                string reason;
                bool grey = Greyed(row, out reason);
                bool known = row != null && (row.State != null || row.ReadStatus == CameraStatus.Ok);
                bool writable = known && !grey && row.State != null &&
                                (row.State.Access == FeatureAccess.ReadWrite || row.State.Access == FeatureAccess.WriteOnly);
                m_access.Text = !known ? "Reading\u2026" : grey ? Capitalised(reason) + "." : writable ? "Writable." : "";
                FeatureState s = row != null ? row.State : null;
                string value = row != null && row.ReadStatus == CameraStatus.Ok ? row.Value : "";
                if (text) {
                    // The box keeps what the user typed until it is written or Escape is pressed.
                    if (!m_valueTyped && m_value.Text != value)
                        m_value.Text = value;
                    m_value.ReadOnly = !writable;
                }
                m_range.Text = "";
                if (number && s != null) {
                    string unit = info.Unit.Length > 0 ? " " + info.Unit : "";
                    m_range.Text = "Range " + Number(s.Min) + " \u2013 " + Number(s.Max) + unit +
                                   (s.Increment > 0 && info.Type == FeatureType.Integer && s.Increment != 1
                                        ? ", increment " + Number(s.Increment) : "") +
                                   (info.Type == FeatureType.Float && s.Increment > 0 ? ", increment " + Number(s.Increment) : "");
                    double v;
                    bool finite = !double.IsInfinity(s.Min) && !double.IsInfinity(s.Max) && s.Max > s.Min &&
                                  s.Max - s.Min < 1e15;
                    m_slider.Enabled = writable && finite;
                    if (finite && double.TryParse(value, NumberStyles.Float, CultureInfo.InvariantCulture, out v))
                        m_slider.Value = SliderScale.ToSlider(v, s.Min, s.Max, info.Representation == FeatureRepresentation.Logarithmic);
                } else if (info.Type == FeatureType.String && s != null && s.MaxLength > 0) {
                    m_range.Text = "At most " + s.MaxLength.ToString(CultureInfo.InvariantCulture) + " bytes";
                } else if (info.Type == FeatureType.Register && s != null && s.MaxLength > 0) {
                    m_range.Text = s.MaxLength.ToString(CultureInfo.InvariantCulture) + " bytes, as hex digits";
                }
                if (m_entries.Visible) {
                    string[] entries = s != null && s.AvailableEntries.Length > 0 ? s.AvailableEntries : info.Entries;
                    bool same = m_entries.Items.Count == entries.Length;
                    for (int i = 0; same && i < entries.Length; ++i)
                        same = (string)m_entries.Items[i] == entries[i];
                    if (!same) {
                        m_entries.Items.Clear();
                        m_entries.Items.AddRange(entries);
                    }
                    int index = Array.IndexOf(entries, value);
                    if (m_entries.SelectedIndex != index)
                        m_entries.SelectedIndex = index;
                    m_entries.Enabled = writable;
                }
                if (m_check.Visible) {
                    m_check.Checked = value == "true";
                    m_check.Enabled = writable;
                }
                if (m_execute.Visible)
                    m_execute.Enabled = known && !grey && s != null && s.Access != FeatureAccess.ReadOnly;
                string refused = row != null ? row.Refused : null;
                m_message.Text = refused == null ? "" : "Refused: " + refused + (value.Length > 0 && !IsCommand(info) ? "; the camera keeps " + value + "." : ".");
            } finally {
                m_updating = false;
            }
            PerformLayout();
        }

        static bool IsCommand(FeatureInfo info) { return info.Type == FeatureType.Command; }

        // ---- layout ----

        protected override void OnLayout(LayoutEventArgs e)
        {
            base.OnLayout(e);
            if (m_form == null || m_description == null)
                return;
            int m = DialogScale.Px(8), gap = DialogScale.Px(6);
            int width = Math.Max(DialogScale.Px(120), ClientSize.Width - 2 * m);
            // A row of editors is as high as its text and its boxes need.
            int line = Math.Max(DialogScale.LineHeight(Font) + DialogScale.Px(8),
                                Math.Max(Math.Max(m_visibility.PreferredSize.Height, m_entries.PreferredSize.Height),
                                         Math.Max(DialogScale.BoxHeight(m_search, 0), DialogScale.BoxHeight(m_value, 0)) + DialogScale.Px(2)));
            int y = m;
            int caption = DialogScale.Measure("Visibility", Font).Width + DialogScale.Px(6);
            int searchCaption = DialogScale.Measure("Search", Font).Width + DialogScale.Px(6);
            int combo = Math.Min(DialogScale.Px(100), Math.Max(DialogScale.Px(60), width / 3));
            m_visibilityCaption.Bounds = new Rectangle(m, y, caption, line);
            m_visibility.Bounds = new Rectangle(m + caption, y + (line - m_visibility.PreferredSize.Height) / 2, combo,
                                                m_visibility.PreferredSize.Height);
            int sx = m_visibility.Right + gap;
            m_searchCaption.Bounds = new Rectangle(sx, y, searchCaption, line);
            int searchX = sx + searchCaption;
            m_search.Bounds = new Rectangle(searchX, y + DialogScale.Px(1), Math.Max(DialogScale.Px(40), m + width - searchX), line - DialogScale.Px(2));
            y += line + gap;

            // The editor's part, from the bottom up: description, message, access, slider, editor, name.
            int descriptionHeight = DialogScale.BoxHeight(m_description, 3 * DialogScale.LineHeight(Font) + DialogScale.Px(4));
            int messageHeight = DialogScale.BoxHeight(m_message, 2 * DialogScale.LineHeight(Font) + DialogScale.Px(2));
            int textLine = DialogScale.BoxHeight(m_name, DialogScale.LineHeight(Font) + DialogScale.Px(4));
            int editorsHeight = textLine + gap + line + gap + (m_slider.Visible ? DialogScale.LineHeight(Font) + DialogScale.Px(16) + gap : 0) +
                                textLine + gap + messageHeight + gap + descriptionHeight;
            int bottom = Math.Max(y + DialogScale.Px(60) + gap + editorsHeight, ClientSize.Height - m);
            int treeHeight = bottom - editorsHeight - gap - y;
            m_tree.Bounds = new Rectangle(m, y, width, treeHeight);
            y = m_tree.Bottom + gap;
            m_name.Bounds = new Rectangle(m, y, width, textLine);
            y += textLine + gap;
            int editorWidth = Math.Min(DialogScale.Px(160), width);
            int editorHeight = line - DialogScale.Px(2);
            foreach (Control editor in new Control[] { m_value, m_entries, m_check, m_execute }) {
                int w = editor == m_execute ? Math.Max(DialogScale.Px(88), DialogScale.Measure("Execute", Font).Width + DialogScale.Px(24)) : editorWidth;
                int h = editor == m_entries ? m_entries.PreferredSize.Height : editor == m_execute ? DialogScale.LineHeight(Font) + DialogScale.Px(12) : editorHeight;
                editor.Bounds = new Rectangle(m, y + (line - h) / 2, Math.Min(w, width), h);
            }
            int rangeX = m + editorWidth + gap;
            m_range.Bounds = new Rectangle(rangeX, y + (line - textLine) / 2, Math.Max(DialogScale.Px(20), m + width - rangeX), textLine);
            y += line + gap;
            if (m_slider.Visible) {
                m_slider.Bounds = new Rectangle(m, y, width, DialogScale.LineHeight(Font) + DialogScale.Px(16));
                y += m_slider.Height + gap;
            }
            m_access.Bounds = new Rectangle(m, y, width, textLine);
            y += textLine + gap;
            m_message.Bounds = new Rectangle(m, y, width, messageHeight);
            y += messageHeight + gap;
            m_description.Bounds = new Rectangle(m, y, width, descriptionHeight);
            ShowDescriptionScrollBar();
        }

        // The description's scroll bar only when its text is longer than the box.
        void ShowDescriptionScrollBar()
        {
            int needed = DialogScale.MeasureWrapped(m_description.Text, Font, Math.Max(1, m_description.ClientSize.Width)).Height;
            ScrollBars wanted = m_description.Text.Length > 0 && needed > m_description.Height ? ScrollBars.Vertical : ScrollBars.None;
            if (m_description.ScrollBars != wanted)
                m_description.ScrollBars = wanted;
        }
    }
}
