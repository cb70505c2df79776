// The camera control dialog's form: a live preview that grows with the window, the camera's
// settings in labelled pages beside it, the status and the buttons in one row below. Lives on the
// UI thread (UiThread.cs); every member is called there. Every call to the camera runs on the
// dialog's camera thread (CameraSession, CameraWorker), so the form paints and answers while a
// camera takes long to answer. This file holds its state, the dialog's operations and closing;
// the controls and their layout, what the form shows of the camera and does to it, the preview
// (PreviewBox, PreviewFrame), the slider scale and the number boxes (ValueBox) are in files of
// their own.
using System;
using System.Drawing;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed partial class ControlForm : Form
    {
        internal const string DefaultTitle = "Camera control";
        // Disconnect waits this long at most for the camera thread to stop and close the camera.
        const int DisconnectWaitMs = 15000;

        readonly CameraSession m_session;
        ManagedCameraBase m_camera;
        CameraSnapshot m_state = new CameraSnapshot();
        string m_problem;       // the last failed operation, shown in the status line
        bool m_updating;        // controls are being set from camera values, not by the user
        bool m_transientHint;   // an X transient-for hint for a foreign parent is set
        bool m_released;        // the dialog's owner is gone: closing disposes the form
        // Whether the dialog is shown, for IsVisible on any thread without a wait for this one.
        // Written only here, on the UI thread: when the form's visibility changes, and as soon as
        // it is decided to hide it (Hide, Close, a close request), before the window goes, so a
        // caller whose Hide has returned, or who saw the window go, never reads a stale true.
        volatile bool m_shown;

        internal ControlForm()
        {
            m_session = new CameraSession(ShowSnapshot, ShowEditResult, ShowNewFrame, ReportFailure);
            Name = "CameraControlDialog";
            AccessibleName = "Camera control dialog";
            Text = DefaultTitle;
            BuildLayout();
            VisibleChanged += (s, e) => UpdatePolling();
            ShowSnapshot(new CameraSnapshot());
        }

        // ---- the dialog's operations (CameraControlDialog forwards here) ----

        internal void Connect(ManagedCameraBase camera)
        {
            Disconnect();
            m_camera = camera;
            m_problem = null;
            m_session.Connect(camera);
            UpdatePolling();
        }

        internal void Disconnect()
        {
            if (m_camera == null)
                return;
            m_camera = null;
            m_session.Disconnect(DisconnectWaitMs);
            m_problem = null;
            m_session.Frames.Return(m_preview.Clear());
            ShowSnapshot(new CameraSnapshot());
            UpdatePolling();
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
                m_session.Worker.Dispose();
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
