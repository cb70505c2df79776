// Probe of the managed GigE camera.
using Corvane2Managed.Probing;

namespace Corvane2Managed
{
    public class ManagedGigECamera : ManagedCameraBase
    {
        public ManagedGigECamera() : base("ManagedGigECamera")
        {
            Journal.Call("ManagedGigECamera", Tag, "ctor");
        }
    }
}
