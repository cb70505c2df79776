// A library with nothing in it, loaded by the module tests under a path of their choosing.
extern "C" __attribute__((visibility("default"))) int Corvane2ResolverTestModule()
{
    return 1;
}
