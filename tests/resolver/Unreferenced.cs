// Lies in the layout folder but is no reference of the library.
namespace Corvane2Tests
{
    public static class Unreferenced { }
}
