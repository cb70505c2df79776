/*
 * Reaches managed code through the Mono embedding API in two ways: static helpers run with
 * mono_runtime_invoke from one helper image, and classes, methods and thunks found by name in
 * assemblies that are already loaded. LoadHelpers fills the shared g_helpers image and so must
 * succeed before InvokeHelper. The lookups in loaded assemblies do not attach the calling thread;
 * they count on a caller that has. A failed lookup or a managed exception becomes a
 * std::runtime_error.
 */
#include "ManagedAccess.h"

#include <Corvane2/CameraControlDlg.h>

#include <mutex>
#include <stdexcept>

namespace Corvane2Support {
namespace {

// Null until LoadHelpers succeeds. It is written inside the call_once and read without a lock, so
// a thread goes through LoadHelpers before it calls a helper.
MonoImage* g_helpers = nullptr;

struct FoundImage {
    const char* name;
    MonoImage* image;
};

// Mono's walk over the assemblies cannot be stopped from the callback, so the null test keeps the
// first match and lets the rest pass.
void MatchAssembly(void* assembly, void* data)
{
    auto* found = static_cast<FoundImage*>(data);
    MonoAssemblyName* name = mono_assembly_get_name(static_cast<MonoAssembly*>(assembly));
    if (found->image == nullptr && std::string(mono_assembly_name_get_name(name)) == found->name) {
        found->image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    }
}

MonoClass* ClassIn(MonoImage* image, const std::string& qualified)
{
    // The last dot splits namespace from class: "A.B.C" gives "A.B" and "C". A name without a dot
    // is looked up in the empty namespace.
    const auto dot = qualified.rfind('.');
    const std::string ns = dot == std::string::npos ? std::string() : qualified.substr(0, dot);
    const std::string name = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
    return mono_class_from_name(image, ns.c_str(), name.c_str());
}

} // namespace

void AttachThread()
{
    if (mono_get_root_domain() == nullptr) {
        try {
            Corvane2::CameraControlDlg starter; // the library starts the runtime
        } catch (const std::exception&) {
            // a layout without the GUI companion: the runtime is up all the same
        }
    }
    // Null here means that this thread has no domain yet, even when the runtime is up. It is asked
    // after the start above, which may itself have attached the thread.
    if (mono_domain_get() == nullptr) {
        mono_jit_thread_attach(mono_get_root_domain());
    }
}

void LoadHelpers(const char* path)
{
    static std::once_flag loaded;
    // Outside the call_once, because each calling thread needs the attach and not just the one
    // that loads.
    AttachThread();
    // A throw leaves the flag unset, so a later call tries again. After a success the path of
    // later calls is ignored.
    std::call_once(loaded, [path] {
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path);
        if (assembly == nullptr) {
            throw std::runtime_error(std::string("cannot load ") + path);
        }
        g_helpers = mono_assembly_get_image(assembly);
    });
}

MonoObject* InvokeHelper(const char* className, const char* method, int parameterCount, void** args)
{
    AttachThread();
    if (g_helpers == nullptr) {
        throw std::runtime_error("no helper assembly loaded");
    }
    MonoClass* klass = ClassIn(g_helpers, className);
    // A missing class ends in the same error as a missing method.
    MonoMethod* found = klass ? mono_class_get_method_from_name(klass, method, parameterCount) : nullptr;
    if (found == nullptr) {
        throw std::runtime_error(std::string(className) + " has no method " + method);
    }
    MonoObject* exception = nullptr;
    // The null object fits static methods only. In args a reference type is the object pointer
    // itself, a value type the address of its value.
    MonoObject* result = mono_runtime_invoke(found, nullptr, args, &exception);
    if (exception != nullptr) {
        throw std::runtime_error(std::string(className) + "." + method + " threw");
    }
    return result;
}

int ResolveSubscriptionCount()
{
    // The result is a boxed int; its value is copied out at once, so no pointer into the managed
    // heap is kept.
    return *static_cast<int*>(
        mono_object_unbox(InvokeHelper("Corvane2Support.DomainSupport", "ResolveSubscriptionCount", 0, nullptr)));
}

void FullCollection()
{
    InvokeHelper("Corvane2Support.DomainSupport", "FullCollection", 0, nullptr);
}

MonoString* NewString(const std::string& text)
{
    // Marshal.PtrToStringAnsi reads UTF-8 on this platform.
    static MonoMethod* const fromUtf8 = [] {
        AttachThread();
        MonoClass* marshal = mono_class_from_name(mono_get_corlib(), "System.Runtime.InteropServices", "Marshal");
        MonoMethod* method = marshal ? mono_class_get_method_from_name(marshal, "PtrToStringAnsi", 1) : nullptr;
        if (method == nullptr) {
            throw std::runtime_error("the runtime has no Marshal.PtrToStringAnsi(IntPtr)");
        }
        return method;
    }();
    // The initializer above runs on the first calling thread only; later threads are attached
    // here.
    AttachThread();
    const char* chars = text.c_str();
    // IntPtr is a value type, so the argument is the address of the pointer. The managed side
    // reads up to the first zero byte: text after an embedded zero is dropped.
    void* args[] = {&chars};
    MonoObject* exception = nullptr;
    MonoObject* string = mono_runtime_invoke(fromUtf8, nullptr, args, &exception);
    if (exception != nullptr || string == nullptr) {
        throw std::runtime_error("cannot make a runtime string");
    }
    return reinterpret_cast<MonoString*>(string);
}

std::string Utf8(MonoObject* string)
{
    if (string == nullptr) {
        return "<null>";
    }
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
    std::string out = utf8 ? utf8 : "<invalid>";
    // mono_string_to_utf8 hands over a buffer that the caller frees; out already holds its own
    // copy.
    mono_free(utf8);
    return out;
}

std::vector<std::string> Utf8Strings(MonoObject* array)
{
    std::vector<std::string> out;
    auto* a = reinterpret_cast<MonoArray*>(array);
    for (uintptr_t i = 0; i < mono_array_length(a); ++i) {
        // A null element becomes "<null>", so indexes match those of the managed array.
        out.push_back(Utf8(mono_array_get(a, MonoObject*, i)));
    }
    return out;
}

MonoImage* LoadedImage(const char* simpleName)
{
    FoundImage found{simpleName, nullptr};
    mono_assembly_foreach(&MatchAssembly, &found);
    if (found.image == nullptr) {
        throw std::runtime_error(std::string("assembly not loaded: ") + simpleName);
    }
    return found.image;
}

MonoClass* CompanionClass(const char* assembly, const char* className)
{
    MonoClass* klass = ClassIn(LoadedImage(assembly), className);
    if (klass == nullptr) {
        throw std::runtime_error(std::string("no class ") + className);
    }
    return klass;
}

MonoMethod* CompanionMethod(const char* assembly, const char* className, const char* method,
                            int parameterCount)
{
    MonoMethod* found = mono_class_get_method_from_name(CompanionClass(assembly, className), method, parameterCount);
    if (found == nullptr) {
        throw std::runtime_error(std::string("no method ") + className + "." + method);
    }
    return found;
}

// The thunk is called as a plain C function, with one more argument at the end that receives a
// managed exception.
void* ThunkOf(MonoMethod* method)
{
    void* thunk = mono_method_get_unmanaged_thunk(method);
    if (thunk == nullptr) {
        throw std::runtime_error("no thunk");
    }
    return thunk;
}

} // namespace Corvane2Support
