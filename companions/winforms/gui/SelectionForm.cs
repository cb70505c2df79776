// The camera selection dialog's form: the camera library's cameras with check boxes (vendor,
// model, serial number, protocol, address, whether the camera can be used, identifier), OK and
// Cancel, Refresh, and Assign address… for a GigE Vision camera. Lives on the UI thread
// (UiThread.cs). Resizable with a minimum size; every length follows the screen's resolution
// (DialogScale.cs) and the text it has to hold, so nothing is cut at any scale.
// When the dialog opens, and on Refresh, a search for cameras runs on a thread of its own, which
// also reads each camera's availability (a GigE camera is asked over the network): the dialog
// lists what is known at once and updates the rows when the search ends, so it never waits for
// the network. Assigning an address runs on a thread of its own too.
using System;
using System.Collections.Generic;
using System.Drawing;
using System.Globalization;
using System.Threading;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class SelectionForm : Form
    {
        internal const string DefaultTitle = "Select cameras";
        internal const string GigEVision = "GigE Vision";

        // Columns of the list, in order; the check box sits in the first.
        static readonly string[] ColumnHeaders = {
            "Vendor", "Model", "Serial number", "Protocol", "Address", "State", "Identifier" };
        const int StateColumn = 5;
        const int AddressColumn = 4;

        readonly Label m_prompt;
        readonly ListView m_list;
        readonly Label m_status;
        // Where the list would be: the whole reason when no camera can be listed at all.
        readonly Label m_problem;
        readonly Button m_assign;
        readonly Button m_refresh;
        readonly Button m_ok;
        readonly Button m_cancel;
        // How long one search may take; the transport's own wait is about a second.
        const uint SearchTimeoutMs = 3000;
        bool m_searching;       // a search started here has not reported back yet
        bool m_assigning;       // an address assignment started here has not reported back yet
        string m_notice;        // the outcome of the last assignment, shown below the counts
        // The identifiers checked when OK was last pressed, in list order. Replaced as a whole on
        // the UI thread (never changed in place), so that any thread may read it without waiting.
        volatile ManagedZVTGuid[] m_confirmed = new ManagedZVTGuid[0];
        string m_listProblem;
        bool m_sized;           // the window has its first size (later ones are the user's)

        /// <summary>One camera as a row shows it. Made off the UI thread when it asks the camera.</summary>
        sealed class CameraRow
        {
            internal ManagedCameraBase Camera;
            internal ManagedZVTGuid Guid;
            internal string[] Cells;
            internal CameraAvailability? Availability;   // null: not asked yet
            internal string Reason;

            internal string Protocol { get { return Cells[3]; } }
            internal string Name { get { return (Cells[1] + " " + Cells[2]).Trim(); } }
        }

        internal SelectionForm()
        {
            SuspendLayout();
            Name = "CameraSelectionDialog";
            AccessibleName = "Camera selection dialog";
            Text = DefaultTitle;
            AutoScaleMode = AutoScaleMode.None;
            Font = DialogScale.Font;
            FormBorderStyle = FormBorderStyle.Sizable;
            MaximizeBox = true;
            MinimizeBox = false;
            ShowInTaskbar = false;
            StartPosition = FormStartPosition.CenterScreen;

            m_prompt = new Label {
                Name = "prompt", AccessibleName = "prompt", Text = "Check the &cameras to use:",
                AutoSize = false, UseMnemonic = true, TabIndex = 0,
            };
            m_list = new ListView {
                Name = "cameraList", AccessibleName = "Cameras", TabIndex = 1,
                View = View.Details, CheckBoxes = true, FullRowSelect = true, GridLines = true,
                MultiSelect = false, HideSelection = false,
                HeaderStyle = ColumnHeaderStyle.Nonclickable,
            };
            foreach (string header in ColumnHeaders)
                m_list.Columns.Add(header, ListColumns.HeaderWidth(header, Font));
            m_list.ItemChecked += (s, e) => ShowStatus();
            m_list.SelectedIndexChanged += (s, e) => { m_notice = null; ShowStatus(); };
            m_problem = new Label {
                Name = "problem", AccessibleName = "problem", Text = "", AutoSize = false,
                BorderStyle = BorderStyle.FixedSingle, Padding = new Padding(DialogScale.Px(8)),
                Visible = false,
            };
            m_status = new Label {
                Name = "status", AccessibleName = "status", Text = "", AutoSize = false,
                UseMnemonic = false,
            };
            m_assign = new Button {
                Name = "assignButton", AccessibleName = "Assign address", Text = "&Assign address\u2026",
                TabIndex = 2, Enabled = false,
            };
            m_assign.Click += (s, e) => AssignAddress();
            m_refresh = new Button {
                Name = "refreshButton", AccessibleName = "Refresh", Text = "&Refresh", TabIndex = 3,
            };
            m_refresh.Click += (s, e) => StartSearch();
            m_ok = new Button {
                Name = "okButton", AccessibleName = "OK", Text = "OK", TabIndex = 4,
                DialogResult = DialogResult.OK,
            };
            m_cancel = new Button {
                Name = "cancelButton", AccessibleName = "Cancel", Text = "Cancel", TabIndex = 5,
                DialogResult = DialogResult.Cancel,
            };
            Controls.AddRange(new Control[] {
                m_prompt, m_problem, m_list, m_status, m_assign, m_refresh, m_ok, m_cancel });
            AcceptButton = m_ok;
            CancelButton = m_cancel;
            MinimumSize = SizeFromClientSize(MinimumClientSize());
            ClientSize = MinimumClientSize();
            ResumeLayout(false);
        }

        internal bool RunModal()
        {
            if (Modal)
                throw new InvalidOperationException("The camera selection dialog is already shown.");
            Populate();
            if (!m_sized) {
                ClientSize = DefaultClientSize();
                m_sized = true;
            }
            if (m_list.Items.Count > 0) {
                m_list.Items[0].Selected = true;
                m_list.Items[0].Focused = true;
            }
            ActiveControl = m_list;
            X11.PrepareModal(this);
            StartSearch();
            bool ok = ShowDialog() == DialogResult.OK;
            if (ok)
                m_confirmed = Checked().ToArray();
            return ok;
        }

        /// <summary>The identifiers confirmed at the last OK; may be called on any thread.</summary>
        internal ManagedZVTGuid[] ConfirmedSelection()
        {
            // Fresh objects each time: callers may keep or change what they get.
            ManagedZVTGuid[] confirmed = m_confirmed;
            var result = new ManagedZVTGuid[confirmed.Length];
            for (int i = 0; i < result.Length; ++i) {
                ManagedZVTGuid g = confirmed[i];
                result[i] = new ManagedZVTGuid {
                    value0 = g.value0, value1 = g.value1, value2 = g.value2, value3 = g.value3 };
            }
            return result;
        }

        /// <summary>The public dialog object is gone: free the form unless it is on screen.</summary>
        internal void Release()
        {
            if (!IsDisposed && !Visible)
                Dispose();
        }

        // ---- layout ----

        int Margin12 { get { return DialogScale.Px(12); } }
        int Gap { get { return DialogScale.Px(8); } }

        Size ButtonSize()
        {
            int width = DialogScale.Px(88), height = DialogScale.Px(28);
            foreach (Button b in new[] { m_refresh, m_ok, m_cancel }) {
                Size t = DialogScale.Measure(b.Text, Font);
                width = Math.Max(width, t.Width + DialogScale.Px(20));
                height = Math.Max(height, t.Height + DialogScale.Px(12));
            }
            return new Size(width, height);
        }

        int AssignWidth()
        {
            return Math.Max(ButtonSize().Width, DialogScale.Measure(m_assign.Text, Font).Width + DialogScale.Px(20));
        }

        int LineHeight { get { return DialogScale.Measure("Ag", Font).Height; } }

        Size MinimumClientSize()
        {
            Size button = ButtonSize();
            int buttons = AssignWidth() + 3 * button.Width + 4 * Gap + DialogScale.Px(24);
            int width = Math.Max(buttons + 2 * Margin12, DialogScale.Px(480));
            int height = Margin12 + LineHeight + DialogScale.Px(4) + DialogScale.Px(120) + Gap +
                         2 * LineHeight + Gap + button.Height + Margin12;
            return new Size(width, height);
        }

        // The first size: room for the usual columns, within the screen; the user may resize.
        Size DefaultClientSize()
        {
            Size minimum = MinimumClientSize();
            Rectangle screen = Screen.PrimaryScreen.WorkingArea;
            int width = Math.Max(minimum.Width, Math.Min(DialogScale.Px(800), screen.Width * 9 / 10));
            int height = Math.Max(minimum.Height, Math.Min(DialogScale.Px(340), screen.Height * 9 / 10));
            return new Size(width, height);
        }

        protected override void OnLayout(LayoutEventArgs e)
        {
            base.OnLayout(e);
            if (m_list == null)
                return;
            int m = Margin12, gap = Gap;
            int width = Math.Max(ClientSize.Width - 2 * m, 1);
            Size button = ButtonSize();
            int buttonsTop = ClientSize.Height - m - button.Height;

            m_prompt.SetBounds(m, m, width, LineHeight + DialogScale.Px(2));

            int statusHeight = Math.Max(DialogScale.MeasureWrapped(m_status.Text, Font, width).Height,
                                        LineHeight) + DialogScale.Px(2);
            int statusTop = buttonsTop - gap - statusHeight;
            m_status.SetBounds(m, statusTop, width, statusHeight);

            int listTop = m_prompt.Bottom + DialogScale.Px(4);
            int listHeight = Math.Max(statusTop - gap - listTop, DialogScale.Px(40));
            m_list.SetBounds(m, listTop, width, listHeight);
            m_problem.Bounds = m_list.Bounds;

            int right = ClientSize.Width - m;
            m_cancel.SetBounds(right - button.Width, buttonsTop, button.Width, button.Height);
            m_ok.SetBounds(m_cancel.Left - gap - button.Width, buttonsTop, button.Width, button.Height);
            m_assign.SetBounds(m, buttonsTop, AssignWidth(), button.Height);
            m_refresh.SetBounds(m_assign.Right + gap, buttonsTop, button.Width, button.Height);
        }

        // Each column as wide as its header and its widest cell.
        void SizeColumns()
        {
            for (int col = 0; col < m_list.Columns.Count; ++col) {
                int width = ListColumns.HeaderWidth(m_list.Columns[col].Text, m_list.Font);
                foreach (ListViewItem item in m_list.Items) {
                    if (col < item.SubItems.Count)
                        width = Math.Max(width, ListColumns.CellWidth(item.SubItems[col].Text, m_list.Font,
                                                                      col == 0 && m_list.CheckBoxes));
                }
                if (m_list.Columns[col].Width != width)
                    m_list.Columns[col].Width = width;
            }
        }

        // ---- rows ----

        // The texts a row shows; asking the camera whether it can be used only when `ask` (off the
        // UI thread: a GigE camera answers over the network).
        static CameraRow Describe(ManagedCameraBase camera, ManagedZVTGuid guid, bool ask)
        {
            var row = new CameraRow {
                Camera = camera, Guid = guid,
                Cells = new[] { camera.VendorName, camera.ModelName, camera.SerialNumber, camera.Protocol,
                                camera.Address, "", guid.Format() },
            };
            if (ask) {
                row.Availability = camera.Availability;
                row.Reason = row.Availability == CameraAvailability.Unreachable ? camera.UnreachableReason : "";
            }
            return row;
        }

        static string StateText(CameraRow row)
        {
            if (row.Availability == null)
                return "";
            switch (row.Availability.Value) {
            case CameraAvailability.InUseElsewhere:
                return "In use by another application";
            case CameraAvailability.Unreachable:
                return string.IsNullOrEmpty(row.Reason) ? "Unreachable" : "Unreachable: " + row.Reason;
            default:
                return "Available";
            }
        }

        ListViewItem NewItem(CameraRow row)
        {
            var item = new ListViewItem(row.Cells);
            item.SubItems[StateColumn].Text = StateText(row);
            item.Tag = row;
            item.Checked = Array.Exists(m_confirmed, g => g.SameAs(row.Guid));
            return item;
        }

        // A row found again: its address and state may have changed; its check stays.
        static void UpdateItem(ListViewItem item, CameraRow row)
        {
            var old = (CameraRow)item.Tag;
            if (row.Availability == null) {
                row.Availability = old.Availability;
                row.Reason = old.Reason;
            }
            item.Tag = row;
            for (int col = 0; col < row.Cells.Length; ++col) {
                string text = col == StateColumn ? StateText(row) : row.Cells[col];
                if (item.SubItems[col].Text != text)
                    item.SubItems[col].Text = text;
            }
        }

        ListViewItem ItemOf(ManagedZVTGuid guid)
        {
            foreach (ListViewItem item in m_list.Items) {
                if (((CameraRow)item.Tag).Guid.SameAs(guid))
                    return item;
            }
            return null;
        }

        // Cameras the library lists, described; empty (and the reason kept) without the library.
        static List<CameraRow> ListRows(bool ask, out string problem)
        {
            problem = null;
            var rows = new List<CameraRow>();
            ManagedCameraBase[] cameras;
            try {
                cameras = ManagedCameraBase.ListCameras();
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                problem = "The camera library is not available: " + e.Message;
                return rows;
            }
            foreach (ManagedCameraBase camera in cameras) {
                ManagedZVTGuid guid = camera.Guid;
                if (guid == null)
                    continue; // a camera without an identifier cannot be handed back
                rows.Add(Describe(camera, guid, ask));
            }
            return rows;
        }

        // Lists the cameras afresh; the last confirmed selection is checked again.
        void Populate()
        {
            string problem;
            List<CameraRow> rows = ListRows(false, out problem);
            m_list.BeginUpdate();
            try {
                var known = new Dictionary<string, CameraRow>();
                foreach (ListViewItem item in m_list.Items) {
                    var old = (CameraRow)item.Tag;
                    known[old.Guid.Format()] = old;
                }
                m_list.Items.Clear();
                m_listProblem = problem;
                foreach (CameraRow row in rows) {
                    CameraRow old;
                    if (known.TryGetValue(row.Guid.Format(), out old)) {
                        row.Availability = old.Availability; // until the search asks again
                        row.Reason = old.Reason;
                    }
                    m_list.Items.Add(NewItem(row));
                }
                SizeColumns();
            } finally {
                m_list.EndUpdate();
            }
            m_notice = null;
            ShowStatus();
        }

        // Updates the rows shown and appends the new ones, keeping the checks; the list is left
        // alone when nothing changed (a user may be clicking in it).
        void ShowRows(List<CameraRow> rows)
        {
            var added = new List<ListViewItem>();
            m_list.BeginUpdate();
            try {
                foreach (CameraRow row in rows) {
                    ListViewItem item = ItemOf(row.Guid);
                    if (item != null)
                        UpdateItem(item, row);
                    else
                        added.Add(NewItem(row));
                }
                bool wasEmpty = m_list.Items.Count == 0;
                if (added.Count > 0)
                    m_list.Items.AddRange(added.ToArray());
                if (wasEmpty && m_list.Items.Count > 0) {
                    // The first cameras found: the first is selected, as when the dialog opens.
                    m_list.Items[0].Selected = true;
                    m_list.Items[0].Focused = true;
                }
                SizeColumns();
            } finally {
                m_list.EndUpdate();
            }
            ShowStatus();
        }

        List<ManagedZVTGuid> Checked()
        {
            var result = new List<ManagedZVTGuid>();
            foreach (ListViewItem item in m_list.Items) {
                if (item.Checked)
                    result.Add(((CameraRow)item.Tag).Guid);
            }
            return result;
        }

        CameraRow SelectedRow()
        {
            return m_list.SelectedItems.Count > 0 ? (CameraRow)m_list.SelectedItems[0].Tag : null;
        }

        // ---- searching ----

        // Searches on a thread of its own; the list takes what it found when it reports back.
        void StartSearch()
        {
            if (m_searching || m_listProblem != null)
                return;
            m_searching = true;
            ShowStatus();
            var search = new Thread(() => {
                List<CameraRow> rows = null;
                try {
                    ManagedCameraBase.DiscoverCameras(SearchTimeoutMs);
                    string problem;
                    rows = ListRows(true, out problem);
                } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                    // Populate reports a missing camera library.
                }
                PostBack(() => SearchDone(rows));
            });
            search.IsBackground = true;
            search.Name = "Camera search";
            search.Start();
        }

        void SearchDone(List<CameraRow> rows)
        {
            m_searching = false;
            if (IsDisposed)
                return;
            if (rows != null)
                ShowRows(rows);
            ShowStatus();
        }

        // Runs `action` on the UI thread unless the dialog went meanwhile (nobody waits for it then).
        void PostBack(Action action)
        {
            try {
                if (!IsDisposed && IsHandleCreated)
                    BeginInvoke(action);
            } catch (Exception e) when (e is ObjectDisposedException || e is InvalidOperationException) {
            }
        }

        // ---- assigning an address ----

        void AssignAddress()
        {
            CameraRow row = SelectedRow();
            if (row == null || row.Protocol != GigEVision || m_assigning)
                return;
            string ip, mask, gateway;
            using (var form = new AddressForm(row.Name, row.Cells[AddressColumn], row.Camera.SubnetMask)) {
                if (form.ShowDialog(this) != DialogResult.OK)
                    return;
                ip = form.Address;
                mask = form.Mask;
                gateway = form.Gateway;
            }
            m_assigning = true;
            m_notice = string.Format(CultureInfo.InvariantCulture, "Assigning {0} to {1}\u2026", ip, row.Name);
            ShowStatus();
            ManagedCameraBase camera = row.Camera;
            var worker = new Thread(() => {
                CameraStatus status = camera.ForceIp(ip, mask, gateway);
                PostBack(() => AssignDone(row.Name, ip, status));
            });
            worker.IsBackground = true;
            worker.Name = "Camera address";
            worker.Start();
        }

        void AssignDone(string name, string ip, CameraStatus status)
        {
            m_assigning = false;
            if (IsDisposed)
                return;
            m_notice = AssignOutcome(name, ip, status);
            if (status == CameraStatus.Ok)
                StartSearch(); // the camera answers at its new address: find it there
            ShowStatus();
        }

        internal static string AssignOutcome(string name, string ip, CameraStatus status)
        {
            string why;
            switch (status) {
            case CameraStatus.Ok:
                return string.Format(CultureInfo.InvariantCulture, "{0} now has the address {1}.", name, ip);
            case CameraStatus.NotSupported:
                why = "this camera or the camera library cannot assign addresses";
                break;
            case CameraStatus.Timeout:
                why = "the camera did not confirm the new address";
                break;
            case CameraStatus.Busy:
                why = "another application controls the camera";
                break;
            case CameraStatus.OutOfRange:
                why = "the camera refused the address, mask or gateway";
                break;
            default:
                why = "the camera library refused";
                break;
            }
            return string.Format(CultureInfo.InvariantCulture, "Cannot assign {0} to {1}: {2} ({3}).",
                                 ip, name, why, status);
        }

        // ---- status ----

        void ShowStatus()
        {
            m_problem.Text = m_listProblem ?? "";
            m_problem.Visible = m_listProblem != null;
            m_list.Visible = m_listProblem == null;
            CameraRow selected = SelectedRow();
            m_assign.Enabled = m_listProblem == null && !m_assigning && selected != null &&
                               selected.Protocol == GigEVision;
            m_refresh.Enabled = !m_searching && m_listProblem == null;
            string text;
            if (m_listProblem != null)
                text = "No cameras: the camera library is not available.";
            else if (m_searching && m_list.Items.Count == 0)
                text = "Searching for cameras\u2026";
            else if (m_list.Items.Count == 0)
                text = "No cameras found.";
            else if (m_searching)
                text = string.Format(CultureInfo.InvariantCulture, "{0} of {1} cameras checked; searching\u2026",
                                     m_list.CheckedItems.Count, m_list.Items.Count);
            else
                text = string.Format(CultureInfo.InvariantCulture, "{0} of {1} cameras checked",
                                     m_list.CheckedItems.Count, m_list.Items.Count);
            string detail = m_notice;
            if (detail == null && selected != null && m_listProblem == null) {
                if (selected.Availability == CameraAvailability.Unreachable)
                    detail = string.Format(CultureInfo.InvariantCulture,
                                           "{0} cannot be reached: {1}. Assign address\u2026 gives it an address this computer reaches.",
                                           selected.Name, string.IsNullOrEmpty(selected.Reason)
                                                              ? "it is outside every local subnet" : selected.Reason);
                else if (selected.Availability == CameraAvailability.InUseElsewhere)
                    detail = string.Format(CultureInfo.InvariantCulture,
                                           "{0} is in use by another application: it can be opened once that application lets go.",
                                           selected.Name);
            }
            if (detail != null)
                text += "\n" + detail;
            if (m_status.Text != text) {
                m_status.Text = text;
                PerformLayout();
            }
        }

        protected override void OnVisibleChanged(EventArgs e)
        {
            // Mono's ShowDialog disables the form it takes for the owner, and after a modeless
            // Show and Hide that is this very form: the modal dialog would ignore all input.
            if (Visible && Modal && !Enabled)
                Enabled = true;
            base.OnVisibleChanged(e);
        }

        protected override void OnFormClosing(FormClosingEventArgs e)
        {
            // Only ever shown modally; a close that is not OK counts as Cancel.
            if (DialogResult != DialogResult.OK)
                DialogResult = DialogResult.Cancel;
            base.OnFormClosing(e);
        }
    }
}
