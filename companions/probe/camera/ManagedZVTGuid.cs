// A camera identifier as the selection dialog hands it out: four 32-bit words. Only the probe
// itself creates these, so their construction is not journalled.
namespace Corvane2Managed
{
    public class ManagedZVTGuid
    {
        public uint value0;
        public uint value1;
        public uint value2;
        public uint value3;
    }
}
