// Probe of the managed camera base class: records SetCamera and keeps the pointer it was given.
using System;
using Corvane2Managed.Probing;

namespace Corvane2Managed
{
    public abstract class ManagedCameraBase
    {
        readonly string journalClass;
        readonly ProbeTag tag = new ProbeTag();
        IntPtr camera;

        // Internal: only the two camera kinds of this assembly derive from it.
        internal ManagedCameraBase(string journalClass)
        {
            this.journalClass = journalClass;
        }

        // "ManagedGigECamera#2": how the journal names this object.
        internal string JournalName
        {
            get { return Journal.Name(journalClass, tag); }
        }

        internal ProbeTag Tag
        {
            get { return tag; }
        }

        internal IntPtr Camera
        {
            get { return camera; }
        }

        public void SetCamera(IntPtr camera)
        {
            Journal.Call(journalClass, tag, "SetCamera", camera, "ManagedCameraBase.SetCamera");
            this.camera = camera;
        }
    }
}
