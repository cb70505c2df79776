// Probe of the camera control dialog: records every call and answers IsVisible from its own
// state (shown by Show, hidden by Hide, and hidden when constructed and after ShowModal returns).
using Corvane2Managed.Probing;

namespace Corvane2Managed.Gui
{
    public class CameraControlDialog
    {
        const string Class = "CameraControlDialog";

        readonly ProbeTag tag = new ProbeTag();
        volatile bool visible;

        public CameraControlDialog()
        {
            Journal.Call(Class, tag, "ctor");
        }

        public void Connect(ManagedCameraBase camera)
        {
            Journal.CallWithCamera(Class, tag, "Connect", camera);
            Camera = camera;
        }

        public void Disconnect()
        {
            Journal.Call(Class, tag, "Disconnect");
            Camera = null;
        }

        public void Show()
        {
            Journal.Call(Class, tag, "Show");
            visible = true;
        }

        public void Show(int parent)
        {
            Journal.Call(Class, tag, "Show", parent);
            visible = true;
        }

        public void ShowModal()
        {
            Journal.Call(Class, tag, "ShowModal");
            // A modal run ends with the dialog closed; the probe's closes at once.
            visible = false;
        }

        public void Hide()
        {
            Journal.Call(Class, tag, "Hide");
            visible = false;
        }

        public bool IsVisible()
        {
            Journal.Call(Class, tag, "IsVisible");
            return visible;
        }

        public void SetTitle(string title)
        {
            Journal.CallWithText(Class, tag, "SetTitle", title);
            Title = title;
        }

        // Held like a real dialog holds its camera: until replaced or disconnected.
        internal ManagedCameraBase Camera { get; private set; }

        internal string Title { get; private set; }
    }
}
