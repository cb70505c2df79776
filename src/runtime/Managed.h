// The runtime layer: everything the rest of the library needs of the managed runtime, without a
// single runtime type in sight. Only src/runtime/ includes the runtime's headers.
//
//   Corvane2_Runtime::EnterRuntime();                  // runtime up, IL half loaded, thread attached
//   static const Thunk<void(Object*, Object*)> call{"Corvane2GUI.CompanionCallSites", "ControlConnect"};
//   call(dialog, camera);                              // a managed exception throws ManagedException
//
// Raw Object pointers are only ever held on the stack: the collector moves objects but treats
// every word on a thread's stack as a possible reference and pins what it finds there. Anything
// that outlives a call is held through a GC handle.
//
// The library's threads run native code in GC-safe mode (and the runtime calls our internal call
// in that mode too). There the C API must not allocate managed objects: an allocation that has to
// collect aborts the process. Objects are made in managed code, through thunks.
//
// Files of the layer: Managed.h (this interface), Managed.cpp (its calls), ManagedStartup.cpp
// (joining or starting the runtime, attaching threads, loading the IL half), AheadOfTimeImages.cpp
// (precompiled code offered to a runtime the library starts), ManagedPrivate.h (the runtime's
// headers, for those three only), ManagedException.cpp (the public exception type).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// The one runtime function called from inline code here, on every call into managed code: the
// current domain of the calling thread (its type stays opaque).
struct _MonoDomain;
extern "C" _MonoDomain* mono_domain_get(void);

namespace Corvane2_Runtime {

/// A managed object. Incomplete on purpose: it is only ever pointed to, from the stack.
struct Object;

/// The integer value of a GC handle.
using Handle = std::uint32_t;

namespace detail {
// Checked on every call in, so read with a plain thread-pointer load rather than through
// __tls_get_addr: the runtime library that this library needs uses static TLS already, so this
// adds no new condition for loading the library.
extern constinit thread_local bool t_entered __attribute__((tls_model("initial-exec")));
void EnterRuntimeSlow();
} // namespace detail

/// Makes the calling thread ready to call managed code: the first call in the process joins the
/// runtime already running in it or starts one, and loads the IL half; the first call on a thread
/// attaches that thread (exactly once: attaching an attached thread can abort the process).
/// Throws ManagedException or std::runtime_error when the runtime cannot be made ready.
inline void EnterRuntime()
{
    if (!detail::t_entered) {
        detail::EnterRuntimeSlow();
    }
}

// --- GC handles (strong, "normal" kind) ---------------------------------------------------
/// A new strong handle with no target.
Handle NewHandle();
/// The handle's target (null when it has none).
Object* HandleTarget(Handle handle);
/// Makes the handle keep `target` alive instead of its previous target; the value stays.
void SetHandleTarget(Handle handle, Object* target);
/// Releases the handle; its value is invalid afterwards.
void FreeHandle(Handle handle);

// --- strings -----------------------------------------------------------------------------
/// A new runtime string holding the code units before the first zero unit of `text`.
Object* NewString(const char16_t* text);

/// The code units of a runtime string, in place (empty for null). Valid while the string is held
/// on the stack; makes no call that allocates, so it may be used inside an internal call.
std::u16string_view StringUnits(Object* string) noexcept;

// --- arrays of references ----------------------------------------------------------------
/// Number of elements of a one-dimensional array.
std::uint32_t ArrayLength(Object* array);

namespace detail {
/// Where the elements of a one-dimensional array start, counted from the start of the array
/// object; the same for every such array.
std::uintptr_t ArrayElementsOffset(Object* array);
} // namespace detail

/// The element slots of a one-dimensional array of references (ArrayLength of them), found at an
/// offset asked of the runtime once: reading them is a plain load, no call into the runtime. Valid
/// while the array is held on the stack.
inline Object* const* ArrayElements(Object* array)
{
    static const std::uintptr_t elements = detail::ArrayElementsOffset(array);
    return reinterpret_cast<Object* const*>(reinterpret_cast<const unsigned char*>(array) + elements);
}

/// Reads one public 32-bit unsigned instance field by its cached offset. Built once per class
/// and field name; reading is a plain load, no call into the runtime.
class UInt32Field {
public:
    /// The field `name` of the element class of `array` (an array of a class type).
    /// Throws std::runtime_error when there is no such uint field.
    static UInt32Field OfArrayElement(Object* array, const char* name);
    std::uint32_t Read(Object* object) const noexcept
    {
        std::uint32_t value;
        __builtin_memcpy(&value, reinterpret_cast<const unsigned char*>(object) + m_offset,
                         sizeof value);
        return value;
    }
    /// Offset of the field from the start of the object, header included.
    std::uint32_t Offset() const noexcept { return m_offset; }

private:
    explicit UInt32Field(std::uint32_t offset) : m_offset(offset) {}
    std::uint32_t m_offset;
};

// --- exceptions --------------------------------------------------------------------------
/// Turns a managed exception object into Corvane2::ManagedException and throws it.
[[noreturn]] void ThrowManagedException(Object* exception);
/// Throws the runtime's own NullReferenceException as ManagedException.
[[noreturn]] void ThrowNullReference();

// --- calls into the IL half --------------------------------------------------------------
/// The unmanaged thunk of the static method `method` with `parameterCount` parameters of the
/// IL half's class `className` ("Namespace.Class"). Throws std::runtime_error if there is none.
void* LookUpThunk(const char* className, const char* method, int parameterCount);

/// Makes `function` the native body of the IL half's internal call `name`
/// ("Namespace.Class::Method"). Must happen before that method first runs. The runtime calls it
/// in GC-safe mode (see above), and a C++ exception must not leave it.
void RegisterInternalCall(const char* name, const void* function);

/// The display names of the IL half's references, in the order of its reference table (as
/// Assembly.GetReferencedAssemblies() gives them with FullName). Read once when the IL half is
/// loaded; valid for the life of the process. Makes no call into the runtime.
std::span<const std::u16string_view> ILHalfReferenceNames() noexcept;

namespace detail {
/// The root domain, set once the runtime is joined or started (the runtime's own type, opaque here).
extern ::_MonoDomain* g_rootDomain;
/// Makes the root domain current on the calling thread.
void EnterRootDomain() noexcept;
/// Makes `caller` current again.
void LeaveRootDomain(::_MonoDomain* caller) noexcept;

/// The root domain is current for the scope's life; the caller's own domain comes back after it.
/// The library's managed half lives in the root domain whatever domain a caller is in: the IL
/// half is loaded there, its thunks are compiled and run there and the companions and dialogs
/// live there, so nothing of it goes away when a child domain is unloaded. (A thunk runs in the
/// domain current on the thread, not in the one it was compiled in.) Only a managed host's child
/// domain ever makes a switch: otherwise this costs one call into the runtime.
class RootDomainScope {
public:
    RootDomainScope() noexcept : m_caller(::mono_domain_get())
    {
        if (m_caller == g_rootDomain || m_caller == nullptr) {
            m_caller = nullptr;
        } else {
            EnterRootDomain();
        }
    }
    ~RootDomainScope()
    {
        if (m_caller != nullptr) {
            LeaveRootDomain(m_caller);
        }
    }
    RootDomainScope(const RootDomainScope&) = delete;
    RootDomainScope& operator=(const RootDomainScope&) = delete;

private:
    ::_MonoDomain* m_caller;
};
} // namespace detail

template <class Signature>
class Thunk;

/// A cached unmanaged thunk of a static method of the IL half. Parameters and results use the
/// thunk's native forms: Object* for references, std::int32_t, void* for IntPtr, and
/// std::uint8_t for bool. A managed exception is thrown as ManagedException.
template <class R, class... Args>
class Thunk<R(Args...)> {
public:
    Thunk(const char* className, const char* method)
        : m_function(reinterpret_cast<Function>(
              LookUpThunk(className, method, static_cast<int>(sizeof...(Args)))))
    {
    }

    R operator()(Args... args) const
    {
        EnterRuntime();
        const detail::RootDomainScope root;
        Object* exception = nullptr;
        if constexpr (std::is_void_v<R>) {
            m_function(args..., &exception);
            if (exception) {
                ThrowManagedException(exception);
            }
        } else {
            // When the thunk reports an exception its result is undefined: test first.
            R result = m_function(args..., &exception);
            if (exception) {
                ThrowManagedException(exception);
            }
            return result;
        }
    }

private:
    using Function = R (*)(Args..., Object**);
    Function m_function;
};

} // namespace Corvane2_Runtime
