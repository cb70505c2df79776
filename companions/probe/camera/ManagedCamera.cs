// Probe of the managed camera for every camera that is not a GigE camera.
using Corvane2Managed.Probing;

namespace Corvane2Managed
{
    public class ManagedCamera : ManagedCameraBase
    {
        public ManagedCamera() : base("ManagedCamera")
        {
            Journal.Call("ManagedCamera", Tag, "ctor");
        }
    }
}
