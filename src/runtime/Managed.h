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
// headers, the domain and thread state, for those three only), ManagedException.cpp and
// RuntimeError.cpp (the public exception types).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace Corvane2_Runtime {

/// A managed object. Incomplete on purpose: it is only ever pointed to, from the stack.
struct Object;

/// The integer value of a GC handle.
using Handle = std::uint32_t;

/// Makes the calling thread ready to call managed code: the first call in the process joins the
/// runtime already running in it or starts one, and loads the IL half; the first call on a thread
/// attaches that thread (exactly once: attaching an attached thread can abort the process).
/// Throws Corvane2::RuntimeError when the runtime cannot be made ready (ManagedException when a
/// managed call on the way reports an exception).
void EnterRuntime();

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

/// Reads the public uint instance fields `fields[0..3]` of elements 0 .. count-1 (count <=
/// ArrayLength) of a one-dimensional array of a class type: the fields of element i become words
/// 0..3 of record i, the 16 bytes at records + 16 i. Returns count when every element was read; when element i is null, returns i
/// and writes nothing at all. The element class's layout is looked up at the first call and kept
/// (one companion is loaded per process); reading is then plain loads, no call into the runtime.
/// When the element class lacks one of the fields as a uint instance field, throws
/// ManagedException holding the runtime's System.MissingFieldException that names it.
std::uint32_t ReadUInt32Words(Object* array, const char* const (&fields)[4], std::uint32_t count,
                              void* records);

// --- exceptions --------------------------------------------------------------------------
/// Turns a managed exception object into Corvane2::ManagedException and throws it.
[[noreturn]] void ThrowManagedException(Object* exception);
/// Throws the runtime's own NullReferenceException as ManagedException.
[[noreturn]] void ThrowNullReference();

// --- calls into the IL half --------------------------------------------------------------
/// The unmanaged thunk of the static method `method` with `parameterCount` parameters of the
/// IL half's class `className` ("Namespace.Class"). Throws Corvane2::RuntimeError if there is none.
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
/// For the length of one call into managed code: the calling thread is ready (EnterRuntime), and
/// the root domain, where the library's managed half lives, is current; the caller's own domain
/// comes back after it (ManagedPrivate.h says why).
class CallScope {
public:
    CallScope() : m_caller(Enter()) {}
    ~CallScope()
    {
        if (m_caller != nullptr) {
            Leave(m_caller);
        }
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    /// The caller's domain when it had to be switched, or null.
    static void* Enter();
    static void Leave(void* caller) noexcept;
    void* m_caller;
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
        const detail::CallScope scope;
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
