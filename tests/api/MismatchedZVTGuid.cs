// The camera probe's identifier record as a companion that does not match the contract has it:
// value3 is a property, so the record has no field of that name for the library to read.
namespace Corvane2Managed
{
    public class ManagedZVTGuid
    {
        public uint value0;
        public uint value1;
        public uint value2;
        public uint value3 { get; set; }
    }
}
