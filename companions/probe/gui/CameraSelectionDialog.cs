// Probe of the camera selection dialog: records every call; ShowModal answers what the test set
// (SetShowModalAnswer), GetSelectedCameraGuids returns the selection the test set.
using Corvane2Managed.Probing;

namespace Corvane2Managed.Gui
{
    public class CameraSelectionDialog
    {
        const string Class = "CameraSelectionDialog";

        readonly ProbeTag tag = new ProbeTag();

        public CameraSelectionDialog()
        {
            Journal.Call(Class, tag, "ctor");
        }

        public bool ShowModal()
        {
            return Journal.Call(Class, tag, "ShowModal").ShowModalAnswer;
        }

        public ManagedZVTGuid[] GetSelectedCameraGuids()
        {
            Journal.Call(Class, tag, "GetSelectedCameraGuids");
            return Journal.Selection();
        }

        public void SetTitle(string title)
        {
            Journal.CallWithText(Class, tag, "SetTitle", title);
            Title = title;
        }

        internal string Title { get; private set; }
    }
}
