// Joining or starting the managed runtime, attaching threads, and loading the IL half.
//
// Nothing here runs when the library is loaded: the first dialog construction gets here through
// EnterRuntime(). Start-up happens at most once per process; a runtime that the host (or anyone
// else) already started is joined instead.
#include "runtime/ManagedPrivate.h"
#include "runtime/StayLoaded.h"

#include "platform/MappedPath.h"
#include "text/Utf16.h"

#include <dlfcn.h>
#include <limits.h>

#include <csignal>
#include <cstdlib>

#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Exported by the runtime, not declared in its installed headers: sets one MONO_DEBUG option.
extern "C" int mini_parse_debug_option(const char* option);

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
// the metadata once, when the IL half is loaded: the table cannot change, and the resolver needs
// it on every failed load, where it must not make a managed call. Made once and never destroyed:
// a failed load on another thread, or in a late exit handler, may still read it after the
// library's static storage would have been torn down (and a static with a destructor would also
// need a static initialiser to register it, while loading the library must run nothing).
struct ReferenceNames {
    std::vector<std::u16string> names;
    std::vector<std::u16string_view> views; // over names
};
const ReferenceNames* g_references = nullptr;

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
        names.push_back(Corvane2_Text::Utf8ToUtf16(text != nullptr ? text : ""));
        mono_free(text);
    }
    mono_free(name);
    return names;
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
    // Left to itself, the runtime answers any abort in the process (an uncaught C++ exception
    // of the application included) with a crash report, a debugger attached to the process and
    // mono_crash.*.json files in the working directory. The application must end as it would
    // without the library: no debugger, no files, and SIGABRT back to what it was. A process
    // that sets MONO_DEBUG configures the runtime itself, and then its choice holds.
    const bool processConfiguresRuntime = std::getenv("MONO_DEBUG") != nullptr;
    struct sigaction abortAction {};
    sigaction(SIGABRT, nullptr, &abortAction);
    if (!processConfiguresRuntime) {
        mini_parse_debug_option("no-gdb-backtrace"); // also writes no crash files
    }
    // Precompiled code for the dialogs' assemblies, when the install step made it for this
    // runtime: must be offered before the runtime loads its first assembly.
    RegisterAheadOfTimeImages();
    // The thread-suspend mode stays the runtime's own choice (or the process's, through
    // MONO_THREADS_SUSPEND): the library sets none, so a host's choice holds.
    MonoDomain* domain = mono_jit_init_version("Corvane2GUI", kRuntimeVersion);
    if (domain == nullptr) {
        throw Corvane2::RuntimeError("Corvane2GUI: the managed runtime could not be started");
    }
    if (!processConfiguresRuntime) {
        // The runtime's SIGABRT handler only reports; managed code does not need it.
        sigaction(SIGABRT, &abortAction, nullptr);
    }
}

// WinForms reads the desktop's colours from GTK 2 when it starts: its X11 back end initialises
// libgtk-x11-2.0 (gtk_init_check, then a style lookup) whenever that library is installed. GTK 2
// and GTK 3 in one process end the process ("GTK+ 2.x symbols detected"), and a Qt application
// can load GTK 3 through its platform theme. So both GTK 2 names WinForms imports from are mapped
// to a place that can hold no library: WinForms then keeps its built-in colours, as on a machine
// without GTK 2, and loads no GTK at all. A process that already has GTK 2 loaded keeps the
// runtime's own mapping (the colours come from its GTK 2 as before).
void KeepGtk2Out()
{
    if (void* gtk2 = dlopen("libgtk-x11-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(gtk2);
        return;
    }
    for (const char* name : {"libgtk-x11-2.0", "libgdk-x11-2.0"}) {
        mono_dllmap_insert(nullptr, name, nullptr, "/dev/null/no-gtk2-in-this-process", nullptr);
    }
}

// Keeps this library mapped for the rest of the process: from here on the runtime holds its
// internal call and the IL half's handlers, so a host's dlclose must not unmap it. Done at first
// use rather than by linking with -z nodelete, so that a host that loads and closes the library
// without building a dialog gets it unloaded as usual.
void StayLoaded()
{
    char path[PATH_MAX];
    if (!Corvane2_Platform::OwnMappedPath(path)) {
        throw Corvane2::RuntimeError("Corvane2GUI: the library cannot find its own mapping");
    }
    // The path of this library's own file finds this very object (the loader compares the file's
    // identity, and RTLD_NOLOAD never loads another); RTLD_NODELETE then holds it.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    if (handle == nullptr) {
        throw Corvane2::RuntimeError("Corvane2GUI: the library cannot keep itself loaded");
    }
    dlclose(handle); // only the extra reference goes; the library stays mapped
}

void LoadILHalf()
{
    StayLoaded();
    // Into the root domain, whichever domain the first caller is in (see RootDomainScope).
    const RootDomainScope root;
    // Loaded from memory without a file name: an image named with a relative name would make the
    // current directory a fallback location for its references, bypassing the resolver.
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* image = mono_image_open_from_data_with_name(
        reinterpret_cast<char*>(const_cast<unsigned char*>(kEmbeddedILHalf)),
        static_cast<std::uint32_t>(kEmbeddedILHalf_size), /*need_copy=*/true, &status,
        /*refonly=*/false, /*name=*/nullptr);
    if (image == nullptr || status != MONO_IMAGE_OK) {
        throw Corvane2::RuntimeError("Corvane2GUI: the embedded IL half is not a valid image");
    }
    // The assembly takes over the image's reference; both live as long as the process.
    // Absolute, in a folder that can hold no file: the runtime probes this folder for references.
    MonoAssembly* assembly =
        mono_assembly_load_from_full(image, "/dev/null/Corvane2GUI_v140.dll", &status, false);
    if (assembly == nullptr || status != MONO_IMAGE_OK) {
        throw Corvane2::RuntimeError("Corvane2GUI: the embedded IL half could not be loaded");
    }
    g_ilHalfImage = mono_assembly_get_image(assembly);
    auto* references = new ReferenceNames{ReadReferenceNames(g_ilHalfImage), {}};
    references->views.assign(references->names.begin(), references->names.end());
    g_references = references;
}

} // namespace

constinit thread_local bool t_entered __attribute__((tls_model("initial-exec"))) = false;

void EnterRuntimeSlow()
{
    std::call_once(g_runtimeOnce, [] {
        StartOrJoinRuntime();
        KeepGtk2Out();
        g_rootDomain = mono_get_root_domain();
    });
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

MonoDomain* g_rootDomain = nullptr;

// One call per call into managed code: the thread check and the domain check together.
void* CallScope::Enter()
{
    if (!t_entered) {
        EnterRuntimeSlow();
    }
    MonoDomain* const caller = mono_domain_get();
    if (caller == g_rootDomain || caller == nullptr) {
        return nullptr;
    }
    mono_domain_set(g_rootDomain, /*force=*/false);
    return caller;
}

void CallScope::Leave(void* caller) noexcept
{
    mono_domain_set(static_cast<MonoDomain*>(caller), /*force=*/true);
}

MonoImage* ILHalfImage()
{
    return g_ilHalfImage;
}

} // namespace Corvane2_Runtime::detail

namespace Corvane2_Runtime {

void EnterRuntime()
{
    if (!detail::t_entered) {
        detail::EnterRuntimeSlow();
    }
}

void KeepLibraryLoaded()
{
    detail::StayLoaded();
}

std::span<const std::u16string_view> ILHalfReferenceNames() noexcept
{
    // Set inside the first EnterRuntime(), which every caller has returned from.
    if (detail::g_references == nullptr) {
        return {};
    }
    return detail::g_references->views;
}

} // namespace Corvane2_Runtime
