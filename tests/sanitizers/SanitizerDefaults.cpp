// The sanitizers' defaults for a test program of a sanitizer build; the environment's
// ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS and TSAN_OPTIONS still override them.
//
// The runtime handles SIGSEGV itself (managed null references arrive that way), so AddressSanitizer
// lets it install its handler, and the runtime is told before it starts to hand faults outside
// managed code on to the handler it replaced: a fault in native code is then reported by
// AddressSanitizer, with its stack. LeakSanitizer reads lsan.supp beside this file: it suppresses
// only what the runtime's own library keeps.
extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:allow_user_segv_handler=1";
}

const char* __lsan_default_options()
{
    return "suppressions=" CORVANE2_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// ThreadSanitizer reads tsan.supp beside this file: it leaves out what the uninstrumented GLib and
// Aravis libraries do themselves.
const char* __tsan_default_options()
{
    return "suppressions=" CORVANE2_TSAN_SUPPRESSIONS ":print_suppressions=0";
}

// Weak: unit test programs do not load the runtime at all.
void mono_set_signal_chaining(int chain) __attribute__((weak));

} // extern "C"

namespace {

// Runs before main, so before any test can start the runtime.
[[maybe_unused]] const bool g_chaining = [] {
    if (mono_set_signal_chaining != nullptr) {
        mono_set_signal_chaining(1);
    }
    return true;
}();

} // namespace
