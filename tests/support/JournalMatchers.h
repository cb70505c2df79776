// Small helpers for reading the probe journal in tests.
#pragma once

#include <ProbeJournal.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace RuntimeTest {

/// A pointer as the probes print an IntPtr: 0x + lowercase hex, 0x0 for null.
inline std::string Hex(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
    return text;
}

/// Id of the object whose constructor entry "<className>#<id>.ctor()" came last, or -1.
inline int LastConstructed(const std::string& className)
{
    const std::vector<std::string> entries = ProbeJournal::Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->rfind(className + "#", 0) == 0 && it->find(".ctor()") != std::string::npos) {
            return ProbeJournal::IdOf(*it);
        }
    }
    return -1;
}

/// "<className>#<id>"
inline std::string Name(const std::string& className, int id)
{
    return className + "#" + std::to_string(id);
}

} // namespace RuntimeTest
