// The camera control dialog's form: the connected camera's identity, exposure and gain with their
// ranges, acquisition start/stop and a live preview. Lives on the UI thread (UiThread.cs); every
// member is called there. This file holds its state, the dialog's operations and closing; the
// layout, the camera driving, the preview (PreviewBox), the slider scale and the number boxes
// (ValueBox) are in files of their own. Positions are fixed so that GUI tests can click known
// offsets (README).
using System;
using System.Drawing;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed partial class ControlForm : Form
    {
        internal const string DefaultTitle = "Camera control";
        const string NotConnected = "Not connected";
        const string NoValue = "-";
        const int TickMs = 50;

        readonly Label m_kind;
        readonly Label m_model;
        readonly Label m_serial;
        readonly Label m_identifier;
        readonly Label m_status;
        readonly Label m_exposureRange;
        readonly TrackBar m_exposureSlider;
        readonly ValueBox m_exposureBox;
        readonly Label m_gainRange;
        readonly TrackBar m_gainSlider;
        readonly ValueBox m_gainBox;
        readonly Button m_start;
        readonly Button m_stop;
        readonly PreviewBox m_preview;
        readonly Label m_frames;
        readonly Button m_close;
        readonly FrameClock m_clock;

        ManagedCameraBase m_camera;
        bool m_openedHere;      // Disconnect closes what Connect opened
        bool m_startedHere;     // and stops the acquisition started here
        string m_problem;       // the last failed operation, shown in the status line
        bool m_updating;        // controls are being set from camera values, not by the user
        bool m_transientHint;   // an X transient-for hint for a foreign parent is set
        bool m_released;        // the dialog's owner is gone: closing disposes the form
        double m_exposureMin, m_exposureMax, m_gainMin, m_gainMax;
        // Whether the dialog is shown, for IsVisible on any thread without a wait for this one.
        // Written only here, on the UI thread: when the form's visibility changes, and as soon as
        // it is decided to hide it (Hide, Close, a close request), before the window goes, so a
        // caller whose Hide has returned, or who saw the window go, never reads a stale true.
        volatile bool m_shown;

        internal ControlForm()
        {
            SuspendLayout();
            Name = "CameraControlDialog";
            AccessibleName = "Camera control dialog";
            Text = DefaultTitle;
            AutoScaleMode = AutoScaleMode.None;
            FormBorderStyle = FormBorderStyle.FixedDialog;
            MaximizeBox = false;
            MinimizeBox = false;
            ShowInTaskbar = true;
            StartPosition = FormStartPosition.CenterScreen;
            ClientSize = new Size(716, 392);

            m_kind = AddRow("kind", "Kind:", 12);
            m_model = AddRow("model", "Model:", 34);
            m_serial = AddRow("serial", "Serial number:", 56);
            m_identifier = AddRow("identifier", "Identifier:", 78);
            m_status = AddRow("status", "Status:", 100);

            AddLabel("exposureCaption", "Exposure time (\u00b5s)", 12, 132, 180, ContentAlignment.MiddleLeft);
            m_exposureRange = AddLabel("exposureRange", "", 192, 132, 170, ContentAlignment.MiddleRight);
            m_exposureSlider = AddSlider("exposureTrackBar", "Exposure time slider", 152);
            m_exposureBox = AddBox("exposureUpDown", "Exposure time", 156, 0);
            AddLabel("gainCaption", "Gain (dB)", 12, 204, 180, ContentAlignment.MiddleLeft);
            m_gainRange = AddLabel("gainRange", "", 192, 204, 170, ContentAlignment.MiddleRight);
            m_gainSlider = AddSlider("gainTrackBar", "Gain slider", 224);
            m_gainBox = AddBox("gainUpDown", "Gain", 228, 1);
            m_exposureSlider.ValueChanged += (s, e) => OnSlider(m_exposureSlider, true);
            m_exposureBox.ValueChanged += (s, e) => OnBox(m_exposureBox, true);
            m_gainSlider.ValueChanged += (s, e) => OnSlider(m_gainSlider, false);
            m_gainBox.ValueChanged += (s, e) => OnBox(m_gainBox, false);

            m_start = AddButton("startButton", "Start acquisition", 12, 284, 120);
            m_stop = AddButton("stopButton", "Stop acquisition", 140, 284, 120);
            m_start.Click += (s, e) => StartAcquisition();
            m_stop.Click += (s, e) => StopAcquisition();

            m_preview = new PreviewBox {
                Name = "preview", AccessibleName = "Live preview", Location = new Point(384, 12),
            };
            Controls.Add(m_preview);
            m_frames = AddLabel("frameCount", "", 384, 258, PreviewBox.PreviewWidth, ContentAlignment.MiddleLeft);

            AddCameraSettings();

            m_close = AddButton("closeButton", "Close", 616, 300, 88);
            m_close.Click += (s, e) => CloseDialog();
            CancelButton = m_close;

            m_clock = new FrameClock(TickMs, OnTick);
            VisibleChanged += (s, e) => UpdateClock();
            ResumeLayout(false);
            ShowState();
        }

        // ---- the dialog's operations (CameraControlDialog forwards here) ----

        internal void Connect(ManagedCameraBase camera)
        {
            Disconnect();
            m_camera = camera;
            m_problem = null;
            if (camera.IsBound && !camera.IsOpen) {
                CameraStatus status = camera.Open();
                if (status == CameraStatus.Ok)
                    m_openedHere = true;
                else
                    m_problem = "cannot open the camera (" + status + ")";
            }
            ReadRanges();
            ShowState();
            UpdateClock();
        }

        internal void Disconnect()
        {
            ManagedCameraBase camera = m_camera;
            if (camera == null)
                return;
            m_camera = null;
            if (camera.IsBound) {
                if (m_startedHere && camera.IsAcquiring)
                    camera.StopAcquisition();
                if (m_openedHere)
                    camera.Close();
            }
            m_openedHere = false;
            m_startedHere = false;
            m_problem = null;
            m_preview.Clear();
            ShowState();
            UpdateClock();
        }

        internal void ShowModeless(bool withParent, int parent)
        {
            if (Modal) {
                Activate();
                return;
            }
            Form ownerForm = withParent ? OurForm(parent) : null;
            if (Owner != ownerForm)
                Owner = ownerForm;
            bool hint = withParent && ownerForm == null;
            // Placed over a foreign parent when it appears, as the toolkits place a dialog.
            if (hint && !Visible)
                X11.CentreOver(this, unchecked((uint)parent));
            Show();
            BringToFront();
            if (hint || m_transientHint)
                m_transientHint = SetTransientHint(hint ? parent : 0);
        }

        internal void RunModal()
        {
            if (Modal)
                throw new InvalidOperationException("The camera control dialog is already shown modally.");
            if (Visible)
                Hide();
            if (Owner != null)
                Owner = null;
            m_transientHint = X11.PrepareModal(this);
            ShowDialog();
        }

        /// <summary>Whether the dialog is shown; may be read on any thread.</summary>
        internal bool ShownNow { get { return m_shown; } }

        internal void HideDialog()
        {
            m_shown = false;
            if (Modal)
                DialogResult = DialogResult.Cancel; // ends ShowDialog, which hides the form
            else
                Hide();
        }

        /// <summary>The public dialog object is gone: free the form unless the user still sees it.</summary>
        internal void Release()
        {
            m_released = true;
            if (!IsDisposed && !Visible)
                Dispose();
        }

        protected override void Dispose(bool disposing)
        {
            if (disposing) {
                // Dialogs shown over this one belong to other public objects: they stay.
                foreach (Form owned in OwnedForms)
                    owned.Owner = null;
                m_clock.Dispose();
            }
            base.Dispose(disposing);
        }

        // ---- closing and parents ----

        void CloseDialog()
        {
            m_shown = false;
            if (Modal)
                DialogResult = DialogResult.OK;
            else
                Hide();
        }

        protected override void OnVisibleChanged(EventArgs e)
        {
            // Mono's ShowDialog disables the form it takes for the owner, and after a modeless
            // Show and Hide that is this very form: the modal dialog would ignore all input.
            if (Visible && Modal && !Enabled)
                Enabled = true;
            m_shown = Visible && !IsDisposed;
            base.OnVisibleChanged(e);
            // Hidden by the user after its owner let go of it: nobody can show it again.
            if (!Visible && m_released && !IsDisposed)
                BeginInvoke((Action)Dispose);
        }

        protected override void OnFormClosing(FormClosingEventArgs e)
        {
            // A modeless dialog closed by the user or its owner is hidden, not destroyed: the
            // public object can show it again. Modal runs end normally (ShowDialog hides).
            if (!Modal && !m_released) {
                e.Cancel = true;
                m_shown = false;
                Hide();
            }
            base.OnFormClosing(e);
            if (!e.Cancel)
                m_shown = false;
        }

        // A form of ours (on this thread) that parent names, other than this one.
        Form OurForm(int parent)
        {
            if (parent == 0)
                return null;
            Control control = Control.FromChildHandle(new IntPtr(unchecked((uint)parent)));
            Form form = control == null ? null : (control as Form ?? control.FindForm());
            if (form == null || form == this || form.IsDisposed || form.InvokeRequired)
                return null;
            return form;
        }

        bool SetTransientHint(int parent)
        {
            try {
                return X11.SetTransientFor(Handle, unchecked((uint)parent));
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                return false; // only a hint
            }
        }
    }
}
