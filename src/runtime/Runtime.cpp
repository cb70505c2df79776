// Joining or starting the managed runtime, attaching threads, and loading the IL half.
//
// Nothing here runs when the library is loaded: the first dialog construction gets here through
// EnterRuntime(). Start-up happens at most once per process; a runtime that the host (or anyone
// else) already started is joined instead.
#include "runtime/MonoAccess.h"

#include "resolver/AssemblyResolver.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern const unsigned char kEmbeddedILHalf[];
extern const std::size_t kEmbeddedILHalf_size;

namespace Corvane2_Runtime::detail {
namespace {

constexpr char kRuntimeVersion[] = "v4.0.30319";
constexpr char kMonoLibrary[] = "libmonosgen-2.0.so.1";

std::once_flag g_runtimeOnce;
std::once_flag g_ilHalfOnce;
MonoImage* g_ilHalfImage = nullptr;

// Display names of the IL half's references, in the order of its reference table: the same
// strings, in the same order, as Assembly.GetReferencedAssemblies() gives with FullName. Read from
// the metadata once, when the IL half is loaded: the table cannot change, and building it through
// reflection on every failed load made each handler call cost several microseconds.
std::vector<std::u16string> g_referenceNames;
std::vector<std::u16string_view> g_referenceViews; // over g_referenceNames

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::vector<std::u16string> ReadReferenceNames(MonoImage* image)
{
    std::vector<std::u16string> names;
    // Storage for one name; the reference's fields then point into the image, so it is released
    // with mono_free (mono_assembly_name_free would free those too).
    MonoAssemblyName* name = mono_assembly_name_new("reference");
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_ASSEMBLYREF);
    for (int i = 0; i < rows; ++i) {
        mono_assembly_get_assemblyref(image, i, name);
        char* text = mono_stringify_assembly_name(name);
        names.push_back(FromUtf8(text != nullptr ? text : ""));
        mono_free(text);
    }
    mono_free(name);
    return names;
}

// What the resolver's internal call answers; AssemblyResolver.cs reads the same values.
enum ResolveOutcome : std::int32_t { kNoAnswer = 0, kAnswer = 1, kOutOfMemory = 2, kFailure = 3 };

// The candidate path (or a failure's message) handed to the handler, which copies it into a
// runtime string at once; per thread, since handlers run on whichever thread's load failed.
thread_local std::u16string t_resolveText;

// Internal call behind the IL half's resolver handler: the decision is made in C++.
//
// The runtime calls internal calls that an embedder registers in GC-safe mode, so nothing here
// may allocate through the C API or make a managed object: a collection started from here aborts
// the process. The answer goes back as UTF-16 text in native memory, and the handler makes the
// string. A C++ exception must not unwind into managed frames either: every failure becomes an
// outcome that the handler turns into a managed exception.
std::int32_t FindCandidatePathCall(MonoString* requestedName, const char16_t** text)
{
    *text = nullptr;
    try {
        // Read in place: the handler's frame holds the string and the collector pins what
        // stacks hold.
        const std::u16string_view requested =
            requestedName == nullptr
                ? std::u16string_view()
                : std::u16string_view(reinterpret_cast<const char16_t*>(mono_string_chars(requestedName)),
                                      static_cast<std::size_t>(mono_string_length(requestedName)));
        std::optional<std::u16string> candidate =
            AssemblyResolver::AssemblyResolver::ResolveFailed(requested, g_referenceViews);
        if (!candidate) {
            return kNoAnswer;
        }
        t_resolveText = std::move(*candidate);
        *text = t_resolveText.c_str();
        return kAnswer;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const std::exception& error) {
        try {
            t_resolveText = FromUtf8(error.what());
            *text = t_resolveText.c_str();
        } catch (...) {
            return kOutOfMemory;
        }
        return kFailure;
    } catch (...) {
        return kFailure;
    }
}

void StartOrJoinRuntime()
{
    if (mono_get_root_domain() != nullptr) {
        return; // the host (or another library) runs it already: join that one
    }
    // When the host loaded us with RTLD_LOCAL, the runtime's helper library cannot see the
    // runtime's symbols and file APIs fail; promote the already-loaded runtime to global scope.
    if (void* self = dlopen(kMonoLibrary, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL)) {
        dlclose(self); // the promotion stays; only the extra reference is given back
    }
    // Without the runtime's configuration, dllmaps are missing and WinForms fails to start.
    mono_config_parse(nullptr);
    // The thread-suspend mode stays the runtime's own choice (or the process's, through
    // MONO_THREADS_SUSPEND). Preemptive suspend makes calls in several times cheaper, but with
    // threads attaching while collections run, a few processes in a hundred hung at start-up
    // under load; the default mode never did.
    MonoDomain* domain = mono_jit_init_version("Corvane2GUI", kRuntimeVersion);
    if (domain == nullptr) {
        throw std::runtime_error("Corvane2GUI: the managed runtime could not be started");
    }
}

void LoadILHalf()
{
    mono_add_internal_call("AssemblyResolver.AssemblyResolver::FindCandidatePath",
                           reinterpret_cast<const void*>(&FindCandidatePathCall));

    // Loaded from memory without a file name: an image named with a relative name would make the
    // current directory a fallback location for its references, bypassing the resolver.
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* image = mono_image_open_from_data_with_name(
        reinterpret_cast<char*>(const_cast<unsigned char*>(kEmbeddedILHalf)),
        static_cast<std::uint32_t>(kEmbeddedILHalf_size), /*need_copy=*/true, &status,
        /*refonly=*/false, /*name=*/nullptr);
    if (image == nullptr || status != MONO_IMAGE_OK) {
        throw std::runtime_error("Corvane2GUI: the embedded IL half is not a valid image");
    }
    // The assembly takes over the image's reference; both live as long as the process.
    MonoAssembly* assembly = mono_assembly_load_from_full(image, "", &status, false);
    if (assembly == nullptr || status != MONO_IMAGE_OK) {
        throw std::runtime_error("Corvane2GUI: the embedded IL half could not be loaded");
    }
    g_ilHalfImage = mono_assembly_get_image(assembly);
    g_referenceNames = ReadReferenceNames(g_ilHalfImage);
    g_referenceViews.assign(g_referenceNames.begin(), g_referenceNames.end());
}

} // namespace

constinit thread_local bool t_entered = false;

void EnterRuntimeSlow()
{
    std::call_once(g_runtimeOnce, StartOrJoinRuntime);
    // Attach only a thread that is not attached yet: attaching again can abort the process when
    // a collection holds a runtime lock at that moment. This form of attach leaves the thread in
    // GC-safe mode, the right mode for native code: the collector suspends such a thread with a
    // signal and scans its stack where it is. (mono_thread_attach leaves it GC-unsafe, where the
    // collector waits for it to reach a safepoint, which a thread blocked in native code never
    // does: the next collection on another thread would hang the process.)
    if (mono_domain_get() == nullptr) {
        mono_jit_thread_attach(mono_get_root_domain());
    }
    std::call_once(g_ilHalfOnce, LoadILHalf);
    t_entered = true;
}

MonoImage* ILHalfImage()
{
    return g_ilHalfImage;
}

} // namespace Corvane2_Runtime::detail
