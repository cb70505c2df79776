// GC handles, strings, arrays, fields, thunks and exception capture over the runtime's C API.
#include "runtime/ManagedPrivate.h"

#include "text/Utf16.h"

#include <Corvane2/ManagedException.h>

#include <mono/metadata/debug-helpers.h>

#include <algorithm>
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
    static const Thunk<Object*(void*)> make{"Corvane2GUI.ManagedSupport", "NewString"};
    return make(const_cast<char16_t*>(text));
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

namespace {

// Where the words of the element class lie in each element, and where the element slots start in
// an array object (the same for every one-dimensional array).
struct WordLayout {
    std::uintptr_t elements;
    std::uint32_t offsets[4];
    bool adjacent; // the four words one after another, as the runtime lays out four uint fields
};

// The offset of the public uint instance field `name` of `element`, counted from the start of the
// object, header included.
std::uint32_t WordOffset(MonoClass* element, const char* name)
{
    MonoClassField* field = element ? mono_class_get_field_from_name(element, name) : nullptr;
    if (field == nullptr || mono_type_get_type(mono_field_get_type(field)) != MONO_TYPE_U4 ||
        (mono_field_get_flags(field) & 0x10 /* FIELD_ATTRIBUTE_STATIC */) != 0) {
        // A companion that does not match the contract: reported as the runtime reports a member
        // it cannot find, made and thrown by managed code.
        const std::string text = (element ? FullTypeName(element) : std::string("The array's element type")) +
                                 " has no uint instance field '" + name + "', which Corvane2GUI reads";
        const std::u16string units = Corvane2_Text::Utf8ToUtf16(text);
        static const Thunk<void(void*)> missing{"Corvane2GUI.ManagedSupport", "ThrowMissingField"};
        missing(const_cast<char16_t*>(units.c_str()));
        throw Corvane2::RuntimeError("Corvane2GUI: " + text); // not reached: the call throws
    }
    return mono_field_get_offset(field);
}

} // namespace

std::uint32_t ArrayLength(Object* array)
{
    return static_cast<std::uint32_t>(mono_array_length(reinterpret_cast<MonoArray*>(ToMono(array))));
}

std::uint32_t ReadUInt32Words(Object* array, const char* const (&fields)[4], std::uint32_t count, void* records)
{
    if (count == 0) {
        return 0;
    }
    static const WordLayout layout = [&] {
        MonoArray* const monoArray = reinterpret_cast<MonoArray*>(ToMono(array));
        MonoClass* const element = mono_class_get_element_class(mono_object_get_class(ToMono(array)));
        WordLayout found{};
        found.elements = static_cast<std::uintptr_t>(
            mono_array_addr_with_size(monoArray, sizeof(MonoObject*), 0) - reinterpret_cast<const char*>(array));
        for (int i = 0; i < 4; ++i) {
            found.offsets[i] = WordOffset(element, fields[i]);
        }
        found.adjacent = found.offsets[1] == found.offsets[0] + 4 && found.offsets[2] == found.offsets[0] + 8 &&
                         found.offsets[3] == found.offsets[0] + 12;
        return found;
    }();

    // The loops are what a large selection costs: plain loads from the element slots, then one
    // 16-byte copy per identifier when the four fields lie one after another. Nothing is written
    // before every element to read is known to be there.
    Object* const* const elements =
        reinterpret_cast<Object* const*>(reinterpret_cast<const unsigned char*>(array) + layout.elements);
    // The first loop only looks for a null element, touching nothing but the slots; the
    // second copies. (Copying first would leave records written when element i is null.)
    const std::uint32_t firstNull = static_cast<std::uint32_t>(
        std::find(elements, elements + count, nullptr) - elements);
    if (firstNull < count) {
        return firstNull;
    }
    auto* const out = static_cast<unsigned char*>(records);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto* element = reinterpret_cast<const unsigned char*>(elements[i]);
        unsigned char* const record = out + std::size_t{16} * i;
        if (layout.adjacent) {
            __builtin_memcpy(record, element + layout.offsets[0], 16);
        } else {
            for (int word = 0; word < 4; ++word) {
                __builtin_memcpy(record + 4 * word, element + layout.offsets[word], 4);
            }
        }
    }
    return count;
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
        throw Corvane2::RuntimeError("Corvane2GUI: the IL half has no method " + qualified + "." + method);
    }
    // Compiled in the root domain, like everything the thunk's method runs (see RootDomainScope).
    const detail::RootDomainScope root;
    return mono_method_get_unmanaged_thunk(found);
}

} // namespace Corvane2_Runtime
