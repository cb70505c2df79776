// The clocks and the row format the benchmark programs share: CLOCK_MONOTONIC (the clock the
// measured programs print their moments in), this process's CPU time, and the
// "<name> TAB <value> TAB <unit>" rows run-benchmarks.sh reads.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace Corvane2Bench {

// CLOCK_MONOTONIC in ns.
inline long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// This process's CPU time (user and system, all threads) in ns.
inline long long CpuNow()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (static_cast<long long>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
            usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
}

// One figure, flushed at once (a later failure must not lose the rows printed before it).
inline void Row(const char* name, double value, const char* unit)
{
    std::printf("%s\t%.3f\t%s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace Corvane2Bench
