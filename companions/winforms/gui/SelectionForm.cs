// The camera selection dialog's form: the camera library's cameras with check boxes, OK and
// Cancel. Lives on the UI thread (UiThread.cs). Positions are fixed so that GUI tests can click
// known offsets (README).
using System;
using System.Collections.Generic;
using System.Drawing;
using System.Globalization;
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
            m_list.Columns.Add("Model", 160);
            m_list.Columns.Add("Serial number", 120);
            m_list.Columns.Add("Kind", 100);
            m_list.Columns.Add("Identifier", 270);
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
                Location = new Point(12, 264), Size = new Size(420, 20), AutoSize = false,
            };
            Controls.Add(m_status);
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
                    var item = new ListViewItem(new[] {
                        camera.ModelName, camera.SerialNumber, camera.KindName, guid.Format() });
                    item.Tag = guid;
                    item.Checked = Array.Exists(m_confirmed, g => g.SameAs(guid));
                    m_list.Items.Add(item);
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
            else if (m_list.Items.Count == 0)
                m_status.Text = "No cameras found.";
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
