// A library with nothing in it, linked by the module tests so that it is loaded under its own file
// name, as a program's libraries are.
extern "C" __attribute__((visibility("default"))) int Corvane2ResolverTestLinked()
{
    return 1;
}
