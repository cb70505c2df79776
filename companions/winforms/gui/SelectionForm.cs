// The camera selection dialog's form: the camera library's cameras with check boxes, OK and
// Cancel. Lives on the UI thread (UiThread.cs). Positions are fixed so that GUI tests can click
// known offsets (README). When the dialog opens, and on Refresh, a search for cameras runs on a
// thread of its own: the dialog lists what is known at once and adds each camera found when the
// search ends, so it never waits for the network.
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

        readonly ListView m_list;
        readonly Label m_status;
        // Where the list would be: the whole reason when no camera can be listed at all.
        readonly Label m_problem;
        readonly Button m_ok;
        readonly Button m_cancel;
        readonly Button m_refresh;
        // How long one search may take; the transport's own wait is about a second.
        const uint SearchTimeoutMs = 3000;
        bool m_searching;       // a search started here has not reported back yet
        // The identifiers checked when OK was last pressed, in list order. Replaced as a whole on
        // the UI thread (never changed in place), so that any thread may read it without waiting.
        volatile ManagedZVTGuid[] m_confirmed = new ManagedZVTGuid[0];
        string m_listProblem;

        internal SelectionForm()
        {
            SuspendLayout();
            Name = "CameraSelectionDialog";
            AccessibleName = "Camera selection dialog";
            Text = DefaultTitle;
            AutoScaleMode = AutoScaleMode.None;
            FormBorderStyle = FormBorderStyle.FixedDialog;
            MaximizeBox = false;
            MinimizeBox = false;
            StartPosition = FormStartPosition.CenterScreen;
            ClientSize = new Size(680, 300);

            Controls.Add(new Label {
                Name = "prompt", AccessibleName = "prompt", Text = "Check the cameras to use:",
                Location = new Point(12, 12), Size = new Size(656, 18), AutoSize = false,
            });
            m_list = new ListView {
                Name = "cameraList", AccessibleName = "Cameras",
                Location = new Point(12, 34), Size = new Size(656, 216),
                View = View.Details, CheckBoxes = true, FullRowSelect = true, GridLines = true,
                MultiSelect = false, HideSelection = false,
                HeaderStyle = ColumnHeaderStyle.Nonclickable,
            };
            m_list.Columns.Add("Model", 120);
            m_list.Columns.Add("Serial number", 104);
            m_list.Columns.Add("Kind", 84);
            m_list.Columns.Add("Identifier", 246);
            m_list.Columns.Add("Address", 96);
            m_list.ItemChecked += (s, e) => ShowStatus();
            m_problem = new Label {
                Name = "problem", AccessibleName = "problem", Text = "",
                Location = m_list.Location, Size = m_list.Size, AutoSize = false,
                BorderStyle = BorderStyle.FixedSingle, Padding = new Padding(8), Visible = false,
            };
            Controls.Add(m_problem);
            Controls.Add(m_list);

            m_status = new Label {
                Name = "status", AccessibleName = "status", Text = "",
                Location = new Point(12, 264), Size = new Size(368, 20), AutoSize = false,
            };
            Controls.Add(m_status);
            m_refresh = new Button {
                Name = "refreshButton", AccessibleName = "Refresh", Text = "Refresh",
                Location = new Point(388, 260), Size = new Size(88, 28),
            };
            m_refresh.Click += (s, e) => StartSearch();
            Controls.Add(m_refresh);
            m_ok = new Button {
                Name = "okButton", AccessibleName = "OK", Text = "OK",
                Location = new Point(484, 260), Size = new Size(88, 28),
                DialogResult = DialogResult.OK,
            };
            m_cancel = new Button {
                Name = "cancelButton", AccessibleName = "Cancel", Text = "Cancel",
                Location = new Point(580, 260), Size = new Size(88, 28),
                DialogResult = DialogResult.Cancel,
            };
            Controls.Add(m_ok);
            Controls.Add(m_cancel);
            AcceptButton = m_ok;
            CancelButton = m_cancel;
            ResumeLayout(false);
        }

        internal bool RunModal()
        {
            if (Modal)
                throw new InvalidOperationException("The camera selection dialog is already shown.");
            Populate();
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

        // Searches on a thread of its own; the list takes what it found when it reports back.
        void StartSearch()
        {
            if (m_searching || m_listProblem != null)
                return;
            m_searching = true;
            m_refresh.Enabled = false;
            ShowStatus();
            var search = new Thread(() => {
                try {
                    ManagedCameraBase.DiscoverCameras(SearchTimeoutMs);
                } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                    // Populate reports a missing camera library.
                }
                try {
                    if (!IsDisposed && IsHandleCreated)
                        BeginInvoke((Action)SearchDone);
                } catch (Exception e) when (e is ObjectDisposedException || e is InvalidOperationException) {
                    // The dialog went while the search ran: nobody waits for its answer.
                }
            });
            search.IsBackground = true;
            search.Name = "Camera search";
            search.Start();
        }

        void SearchDone()
        {
            m_searching = false;
            if (IsDisposed)
                return;
            m_refresh.Enabled = true;
            AddNewCameras();
        }

        // Appends the listed cameras that are not shown yet, keeping the rows and checks shown.
        void AddNewCameras()
        {
            ManagedCameraBase[] cameras;
            try {
                cameras = ManagedCameraBase.ListCameras();
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                return;
            }
            var rows = new List<ListViewItem>();
            foreach (ManagedCameraBase camera in cameras) {
                ManagedZVTGuid guid = camera.Guid;
                if (guid != null && !IsListed(guid))
                    rows.Add(Row(camera, guid));
            }
            // The list is left alone when nothing is new: a user may be clicking in it.
            if (rows.Count > 0) {
                m_list.BeginUpdate();
                try {
                    m_list.Items.AddRange(rows.ToArray());
                } finally {
                    m_list.EndUpdate();
                }
            }
            ShowStatus();
        }

        bool IsListed(ManagedZVTGuid guid)
        {
            foreach (ListViewItem item in m_list.Items) {
                if (((ManagedZVTGuid)item.Tag).SameAs(guid))
                    return true;
            }
            return false;
        }

        ListViewItem Row(ManagedCameraBase camera, ManagedZVTGuid guid)
        {
            var item = new ListViewItem(new[] {
                camera.ModelName, camera.SerialNumber, camera.KindName, guid.Format(), camera.Address });
            item.Tag = guid;
            item.Checked = Array.Exists(m_confirmed, g => g.SameAs(guid));
            return item;
        }

        // Lists the cameras afresh; the last confirmed selection is checked again.
        void Populate()
        {
            m_list.BeginUpdate();
            try {
                m_list.Items.Clear();
                m_listProblem = null;
                ManagedCameraBase[] cameras;
                try {
                    cameras = ManagedCameraBase.ListCameras();
                } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                    m_listProblem = "The camera library is not available: " + e.Message;
                    cameras = new ManagedCameraBase[0];
                }
                foreach (ManagedCameraBase camera in cameras) {
                    ManagedZVTGuid guid = camera.Guid;
                    if (guid == null)
                        continue; // a camera without an identifier cannot be handed back
                    m_list.Items.Add(Row(camera, guid));
                }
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
                    result.Add((ManagedZVTGuid)item.Tag);
            }
            return result;
        }

        void ShowStatus()
        {
            m_problem.Text = m_listProblem ?? "";
            m_problem.Visible = m_listProblem != null;
            m_list.Visible = m_listProblem == null;
            if (m_listProblem != null)
                m_status.Text = "No cameras: the camera library is not available.";
            else if (m_searching && m_list.Items.Count == 0)
                m_status.Text = "Searching for cameras\u2026";
            else if (m_list.Items.Count == 0)
                m_status.Text = "No cameras found.";
            else if (m_searching)
                m_status.Text = string.Format(CultureInfo.InvariantCulture,
                                              "{0} of {1} cameras checked; searching\u2026",
                                              m_list.CheckedItems.Count, m_list.Items.Count);
            else
                m_status.Text = string.Format(CultureInfo.InvariantCulture, "{0} of {1} cameras checked",
                                              m_list.CheckedItems.Count, m_list.Items.Count);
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
