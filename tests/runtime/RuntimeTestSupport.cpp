/*
 * Lets native test code call static methods of a managed helper class and get plain C++ values
 * back. Every public call passes through Ready, which gets the runtime started, the calling thread
 * attached and the helper assembly loaded. Text turns string arguments into runtime strings,
 * Invoke finds and runs the method, and Utf8, Strings or an unboxing converts the result. Failures
 * in Invoke surface as std::runtime_error.
 */
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <mutex>
#include <stdexcept>

namespace RuntimeTest {
namespace {

MonoClass* g_support = nullptr;

void Attach()
{
    if (mono_get_root_domain() == nullptr) {
        try {
            Corvane2::CameraControlDlg starter; // the library starts the runtime
        } catch (const std::exception&) {
            // a layout without the GUI companion: the runtime is up all the same
        }
    }
    // The current domain is per thread and null on a native thread not yet attached, so an
    // attached thread skips this.
    if (mono_domain_get() == nullptr) {
        mono_thread_attach(mono_get_root_domain());
    }
}

MonoObject* Invoke(const char* name, int count, void** args)
{
    Ready();
    MonoMethod* method = mono_class_get_method_from_name(g_support, name, count);
    if (method == nullptr) {
        throw std::runtime_error(std::string("TestSupport has no method ") + name);
    }
    MonoObject* exception = nullptr;
    // The null instance means the method must be static. A managed exception comes back through
    // the last argument, and the result counts only if that stays null.
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    if (exception != nullptr) {
        throw std::runtime_error(std::string("TestSupport.") + name + " threw");
    }
    return result;
}

std::string Utf8(MonoObject* string)
{
    if (string == nullptr) {
        return "<null>";
    }
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
    std::string out = utf8 ? utf8 : "<invalid>";
    mono_free(utf8);
    return out;
}

std::vector<std::string> Strings(MonoObject* array)
{
    std::vector<std::string> out;
    auto* a = reinterpret_cast<MonoArray*>(array);
    for (uintptr_t i = 0; i < mono_array_length(a); ++i) {
        out.push_back(Utf8(mono_array_get(a, MonoObject*, i)));
    }
    return out;
}

// A runtime string made by managed code (Marshal.PtrToStringAnsi reads UTF-8 here): allocating
// through the C API from a thread in GC-safe mode aborts if the allocation starts a collection.
MonoObject* Text(const std::string& s)
{
    static MonoMethod* const fromUtf8 = [] {
        MonoClass* marshal = mono_class_from_name(mono_get_corlib(), "System.Runtime.InteropServices", "Marshal");
        return mono_class_get_method_from_name(marshal, "PtrToStringAnsi", 1);
    }();
    const char* text = s.c_str();
    // PtrToStringAnsi takes an IntPtr, and a value-type argument is passed by address: hence
    // &text, not text.
    void* args[] = {&text};
    MonoObject* exception = nullptr;
    MonoObject* string = mono_runtime_invoke(fromUtf8, nullptr, args, &exception);
    if (exception != nullptr || string == nullptr) {
        throw std::runtime_error("cannot make a runtime string");
    }
    return string;
}

} // namespace

void Ready()
{
    static std::once_flag loaded;
    // Stays outside call_once because each thread needs attaching, while the assembly loads once.
    // If the lambda throws, the flag remains unset and the next call tries again.
    Attach();
    std::call_once(loaded, [] {
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), CORVANE2_TEST_SUPPORT_ASSEMBLY);
        if (assembly == nullptr) {
            throw std::runtime_error("cannot load " CORVANE2_TEST_SUPPORT_ASSEMBLY);
        }
        g_support = mono_class_from_name(mono_assembly_get_image(assembly), "Corvane2Tests", "TestSupport");
    });
}

int ResolveSubscriptionCount()
{
    return *static_cast<int*>(mono_object_unbox(Invoke("ResolveSubscriptionCount", 0, nullptr)));
}

std::vector<std::string> AskHandlers(const std::string& requestedName)
{
    // Needed although Invoke calls it too: Text runs before Invoke and already needs a started
    // runtime and an attached thread.
    Ready();
    void* args[] = {Text(requestedName)};
    return Strings(Invoke("AskHandlers", 1, args));
}

int AskHandlersUntilCollected(const std::string& requestedName, int collections)
{
    Ready();
    // The string goes in as the object itself, the int as the address of its value.
    void* args[] = {Text(requestedName), &collections};
    return *static_cast<int*>(mono_object_unbox(Invoke("AskHandlersUntilCollected", 2, args)));
}

std::string Load(const std::string& name)
{
    Ready();
    void* args[] = {Text(name)};
    return Utf8(Invoke("Load", 1, args));
}

std::string LocationOfLoaded(const std::string& simpleName)
{
    Ready();
    void* args[] = {Text(simpleName)};
    return Utf8(Invoke("LocationOfLoaded", 1, args));
}

std::vector<std::string> ReferencesOf(const std::string& simpleName)
{
    Ready();
    void* args[] = {Text(simpleName)};
    return Strings(Invoke("ReferencesOf", 1, args));
}

void FullCollection() { Invoke("FullCollection", 0, nullptr); }
void CollectUntilStopped() { Invoke("CollectUntilStopped", 0, nullptr); }
void StopCollecting() { Invoke("StopCollecting", 0, nullptr); }

bool SameTarget(std::uint32_t a, std::uint32_t b)
{
    Ready();
    // Compares objects, not handle numbers: two different handles to one object give true.
    return mono_gchandle_get_target(a) == mono_gchandle_get_target(b);
}

} // namespace RuntimeTest
