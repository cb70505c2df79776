// What the warm-up tests check in a host program's output, beside TestSupport::RunHost.
#pragma once

#include <HostRunner.h>

#include <string>

namespace WarmupTest {

/// Whether the output shows a crash the runtime reported (its own handlers print these).
inline bool ShowsCrash(const std::string& output)
{
    return output.find("Native Crash") != std::string::npos ||
           output.find("Got a SIG") != std::string::npos ||
           output.find("mono_crash") != std::string::npos ||
           output.find("Stacktrace") != std::string::npos;
}

} // namespace WarmupTest
