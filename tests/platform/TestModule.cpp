// A library for the mapped-path tests: it answers OwnMappedPath from inside itself.
#include "platform/MappedPath.h"

extern "C" __attribute__((visibility("default"))) bool Corvane2PlatformTestOwnPath(char (&path)[PATH_MAX])
{
    return Corvane2_Platform::OwnMappedPath(path);
}
