/*
 * Calls static methods of one managed class, loading the helper assembly before each call, and
 * reads the process's memory figures, managed through such a call and native from the system.
 */
#include "BenchRuntime.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace Bench {

void Ready()
{
    Corvane2Support::LoadHelpers(CORVANE2_BENCH_SUPPORT_ASSEMBLY);
}

MonoObject* InvokeSupport(const char* name, int parameterCount, void** args)
{
    Ready();
    return Corvane2Support::InvokeHelper("Corvane2Benchmarks.BenchSupport", name, parameterCount, args);
}

double InvokeSupportDouble(const char* name, int parameterCount, void** args)
{
    // The unboxed pointer points into the managed object, so the value is copied out at once.
    return *static_cast<double*>(mono_object_unbox(InvokeSupport(name, parameterCount, args)));
}

long long ManagedHeapBytes()
{
    return *static_cast<long long*>(mono_object_unbox(InvokeSupport("HeapBytes", 0, nullptr)));
}

long long ResidentBytes()
{
    long long pages = 0;
    long long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // Both figures count pages; an unreadable file yields 0.
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

long long NativeHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // Blocks served by mmap are counted apart from the arenas.
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

} // namespace Bench
