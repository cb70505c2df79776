// GC handles, strings, arrays, fields, thunks and exception capture over the runtime's C API.
#include "runtime/ManagedPrivate.h"

#include "text/Utf16.h"

#include <Corvane2/ManagedException.h>

#include <mono/metadata/debug-helpers.h>

#include <stdexcept>
#include <string>

namespace Corvane2_Runtime {

using detail::FromMono;
using detail::ToMono;

namespace {

std::string FullTypeName(MonoClass* klass)
{
    std::string name = mono_class_get_name(klass);
    MonoClass* outer = klass;
    while (MonoClass* nesting = mono_class_get_nesting_type(outer)) {
        name = std::string(mono_class_get_name(nesting)) + "+" + name;
        outer = nesting;
    }
    const char* ns = mono_class_get_namespace(outer);
    return (ns && *ns) ? std::string(ns) + "." + name : name;
}

// Exception.Message, read without running anything riskier than the property itself: the
// getter is resolved virtually (mono_runtime_invoke does not dispatch) and a throwing getter
// leaves the message empty.
std::string ExceptionMessage(MonoObject* exception)
{
    static MonoMethod* const getMessage =
        mono_class_get_method_from_name(mono_get_exception_class(), "get_Message", 0);
    MonoMethod* method = mono_object_get_virtual_method(exception, getMessage);
    const detail::RootDomainScope root;
    MonoObject* nested = nullptr;
    MonoObject* message = mono_runtime_invoke(method, exception, nullptr, &nested);
    if (nested != nullptr || message == nullptr) {
        return {};
    }
    // Lone surrogates become U+FFFD (the runtime's own UTF-8 conversion gives up on them).
    return Corvane2_Text::Utf16ToUtf8(StringUnits(FromMono(message)));
}

} // namespace

Handle NewHandle()
{
    EnterRuntime();
    // A handle without a target belongs to the current domain; the dialogs live in the root one.
    const detail::RootDomainScope root;
    return mono_gchandle_new(nullptr, /*pinned=*/false);
}

Object* HandleTarget(Handle handle)
{
    EnterRuntime();
    return FromMono(mono_gchandle_get_target(handle));
}

void SetHandleTarget(Handle handle, Object* target)
{
    // No C function sets a handle's target; the IL half does it with GCHandle.Target.
    static const Thunk<void(void*, Object*)> setTarget{"Corvane2GUI.ManagedSupport", "SetHandleTarget"};
    setTarget(reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle)), target);
}

void FreeHandle(Handle handle)
{
    EnterRuntime();
    mono_gchandle_free(handle);
}

Object* NewString(const char16_t* text)
{
    // Made by managed code (Marshal.PtrToStringUni copies the units up to the first zero unit):
    // allocating through the C API from a thread in GC-safe mode aborts the process under the
    // default thread-suspend mode as soon as the allocation has to start a collection.
    using Function = MonoObject* (*)(const void*, MonoObject**);
    static const Function ptrToStringUni = [] {
        EnterRuntime();
        MonoClass* marshal = mono_class_from_name(mono_get_corlib(), "System.Runtime.InteropServices", "Marshal");
        MonoMethod* method = marshal ? mono_class_get_method_from_name(marshal, "PtrToStringUni", 1) : nullptr;
        if (method == nullptr) {
            throw std::runtime_error("Corvane2GUI: the runtime has no Marshal.PtrToStringUni(IntPtr)");
        }
        const detail::RootDomainScope root;
        return reinterpret_cast<Function>(mono_method_get_unmanaged_thunk(method));
    }();
    EnterRuntime();
    const detail::RootDomainScope root;
    MonoObject* exception = nullptr;
    MonoObject* string = ptrToStringUni(text, &exception);
    if (exception != nullptr) {
        ThrowManagedException(FromMono(exception));
    }
    return FromMono(string);
}

std::u16string_view StringUnits(Object* string) noexcept
{
    if (string == nullptr) {
        return {};
    }
    auto* s = reinterpret_cast<MonoString*>(ToMono(string));
    return {reinterpret_cast<const char16_t*>(mono_string_chars(s)),
            static_cast<std::size_t>(mono_string_length(s))};
}

std::uint32_t ArrayLength(Object* array)
{
    return static_cast<std::uint32_t>(mono_array_length(reinterpret_cast<MonoArray*>(ToMono(array))));
}

std::uintptr_t detail::ArrayElementsOffset(Object* array)
{
    const char* first = mono_array_addr_with_size(reinterpret_cast<MonoArray*>(ToMono(array)), sizeof(MonoObject*), 0);
    return static_cast<std::uintptr_t>(first - reinterpret_cast<const char*>(array));
}

UInt32Field UInt32Field::OfArrayElement(Object* array, const char* name)
{
    MonoClass* element = mono_class_get_element_class(mono_object_get_class(ToMono(array)));
    MonoClassField* field = element ? mono_class_get_field_from_name(element, name) : nullptr;
    if (field == nullptr || mono_type_get_type(mono_field_get_type(field)) != MONO_TYPE_U4 ||
        (mono_field_get_flags(field) & 0x10 /* FIELD_ATTRIBUTE_STATIC */) != 0) {
        throw std::runtime_error(std::string("Corvane2GUI: the companion's element type has no "
                                             "uint instance field '") + name + "'");
    }
    // The offset counts from the start of the object, header included.
    return UInt32Field(mono_field_get_offset(field));
}

void ThrowManagedException(Object* exception)
{
    MonoObject* object = ToMono(exception);
    std::string typeName = FullTypeName(mono_object_get_class(object));
    std::string message = ExceptionMessage(object);
    throw ExceptionAdoption::Steal(mono_gchandle_new(object, false), std::move(typeName),
                                   std::move(message));
}

void ThrowNullReference()
{
    // Made by managed code: building an exception through the C API runs its constructor in a
    // way that can abort under the default thread-suspend mode.
    static const Thunk<Object*()> make{"Corvane2GUI.ManagedSupport", "NewNullReferenceException"};
    ThrowManagedException(make());
}

void RegisterInternalCall(const char* name, const void* function)
{
    EnterRuntime();
    mono_add_internal_call(name, function);
}

void* LookUpThunk(const char* className, const char* method, int parameterCount)
{
    EnterRuntime();
    const std::string qualified = className;
    const auto dot = qualified.rfind('.');
    const std::string ns = dot == std::string::npos ? std::string() : qualified.substr(0, dot);
    const std::string name = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
    MonoClass* klass = mono_class_from_name(detail::ILHalfImage(), ns.c_str(), name.c_str());
    MonoMethod* found = klass ? mono_class_get_method_from_name(klass, method, parameterCount) : nullptr;
    if (found == nullptr) {
        throw std::runtime_error("Corvane2GUI: the IL half has no method " + qualified + "." + method);
    }
    // Compiled in the root domain, like everything the thunk's method runs (see RootDomainScope).
    const detail::RootDomainScope root;
    return mono_method_get_unmanaged_thunk(found);
}

} // namespace Corvane2_Runtime
