// The camera control dialog as the GUI library sees it. Every member may be called on any thread;
// the form itself lives on the companion's UI thread (UiThread.cs), and every call but IsVisible
// is carried out there.
using System;

namespace Corvane2Managed.Gui
{
    public class CameraControlDialog
    {
        readonly ControlForm m_form;

        /// <summary>Creates the (hidden) dialog; throws InvalidOperationException without a display.</summary>
        public CameraControlDialog()
        {
            m_form = UiThread.Run(() => {
                var form = new ControlForm();
                DialogWindow.Attach(form, "CameraControlDialog");
                return form;
            });
        }

        // Nobody can reach the form any more: free it, unless it is on screen (the user closes it).
        ~CameraControlDialog()
        {
            ControlForm form = m_form;
            if (form != null)
                UiThread.Post(form.Release);
        }

        /// <summary>Connects the dialog to camera, which the dialog keeps; replaces any earlier camera.</summary>
        public void Connect(ManagedCameraBase camera)
        {
            if (camera == null)
                throw new ArgumentNullException("camera");
            UiThread.Run(() => m_form.Connect(camera));
        }

        public void Disconnect()
        {
            UiThread.Run(m_form.Disconnect);
        }

        public void Show()
        {
            UiThread.Run(() => m_form.ShowModeless(false, 0));
        }

        /// <summary>Shows the dialog over parent, an X window id: one of our forms becomes its owner,
        /// another existing window gets a transient-for hint, anything else is ignored.</summary>
        public void Show(int parent)
        {
            UiThread.Run(() => m_form.ShowModeless(true, parent));
        }

        /// <summary>Shows the dialog and returns when the user has closed it; meanwhile a caller
        /// inside a GLib main loop keeps it running (UiThread.RunModal).</summary>
        public void ShowModal()
        {
            UiThread.RunModal<object>(() => { m_form.RunModal(); return null; });
            GC.KeepAlive(this);
        }

        public void Hide()
        {
            UiThread.Run(m_form.HideDialog);
        }

        /// <summary>Whether the dialog is shown: the state its UI thread published, read without
        /// waiting for that thread (which may be busy painting the preview).</summary>
        public bool IsVisible()
        {
            return m_form.ShownNow;
        }

        public void SetTitle(string title)
        {
            UiThread.Run(() => { m_form.Text = title ?? string.Empty; });
        }
    }
}
