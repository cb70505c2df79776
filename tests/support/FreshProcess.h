// For test cases that need a process in which the runtime has not been started yet. Run alone (as
// CTest runs every case, in a process of its own), each starts from such a process; run together
// in one process, the later ones have nothing left to check and are skipped.
#pragma once

#include <mono/metadata/appdomain.h>

#include <gtest/gtest.h>

#define REQUIRE_FRESH_PROCESS()                                                                   \
    if (mono_get_root_domain() != nullptr) {                                                      \
        GTEST_SKIP() << "needs a process in which the runtime has not been started yet";          \
    }
