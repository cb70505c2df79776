// Live GC handles taken through the runtime's C API in this process (see HandleCounter.cpp).
#pragma once

namespace HandleCounter {
long Live();
} // namespace HandleCounter
