// The camera selection dialog as the GUI library sees it. Every member may be called on any
// thread; the form itself lives on the companion's UI thread (UiThread.cs), and every call but
// GetSelectedCameraGuids is carried out there.
using System;

namespace Corvane2Managed.Gui
{
    public class CameraSelectionDialog
    {
        readonly SelectionForm m_form;

        /// <summary>Creates the (hidden) dialog; throws InvalidOperationException without a display.</summary>
        public CameraSelectionDialog()
        {
            m_form = UiThread.Run(() => {
                var form = new SelectionForm();
                DialogWindow.Attach(form, "CameraSelectionDialog");
                return form;
            });
        }

        ~CameraSelectionDialog()
        {
            SelectionForm form = m_form;
            if (form != null)
                UiThread.Post(form.Release);
        }

        /// <summary>Lists the cameras and returns once the user closed the dialog: true for OK.</summary>
        public bool ShowModal()
        {
            bool ok = UiThread.RunModal<bool>(m_form.RunModal);
            GC.KeepAlive(this);
            return ok;
        }

        /// <summary>The cameras checked when OK was last pressed, in list order; never null. Read
        /// from what the UI thread published before ShowModal returned, without waiting for it.</summary>
        public ManagedZVTGuid[] GetSelectedCameraGuids()
        {
            return m_form.ConfirmedSelection();
        }

        public void SetTitle(string title)
        {
            UiThread.Run(() => { m_form.Text = title ?? string.Empty; });
        }
    }
}
