// The one shape of this library's cameras, generated from the operation list of CInterface.h:
//
// - A backend (GenICamDevice for a real camera, CameraEngine for a simulated one) implements every
//   operation of the list in its backend form (CORVANE2CAMERA_BACKEND_OPERATIONS): a query that
//   can fail returns its status and writes its value through a pointer; every other operation has
//   CameraBase's own form.
// - CameraExtras is the private interface of every camera this library makes: the status-returning
//   queries and the operations CameraBase lacks (protocol, address, gain unit, control loss, auto
//   gain, frame statistics), and the camera's backend.
// - CameraOf<Kind, Backend> is every camera class: a CameraBase of kind Kind (Corvane2::Camera,
//   Corvane2::GigECamera, or CameraBase itself) and a CameraExtras, both forwarding every operation
//   to the backend it holds.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Corvane2Camera::detail {

class GenICamDevice;
class CameraEngine;

// --- backend form -------------------------------------------------------------------------------

#define CORVANE2CAMERA_BACKEND_TEXT(origin, name, entry) const char* name() const;
#define CORVANE2CAMERA_BACKEND_STATE(origin, name, entry, type, ctype) type name() const;
#define CORVANE2CAMERA_BACKEND_QUERY(origin, name, entry, type, ctype) Corvane2::CameraStatus name(type* value) const;
#define CORVANE2CAMERA_BACKEND_QUERY_AT(origin, name, entry, type, ctype, index, cindex)                               \
    Corvane2::CameraStatus name(index at, type* value) const;
#define CORVANE2CAMERA_BACKEND_SET(origin, name, entry, type, ctype) Corvane2::CameraStatus name(type value);
#define CORVANE2CAMERA_BACKEND_SET2(origin, name, entry, type1, ctype1, type2, ctype2)                                 \
    Corvane2::CameraStatus name(type1 first, type2 second);
#define CORVANE2CAMERA_BACKEND_ACTION(origin, name, entry) Corvane2::CameraStatus name();
#define CORVANE2CAMERA_BACKEND_GRAB(origin, name, entry)                                                               \
    Corvane2::CameraStatus name(void* pBuffer, std::size_t bufferSize, std::uint32_t timeoutMs);
#define CORVANE2CAMERA_BACKEND_LAST(origin, name) Corvane2::CameraStatus name() const;

/// Declares every operation of the list in its backend form, inside a backend's class.
#define CORVANE2CAMERA_BACKEND_OPERATIONS                                                                              \
    CORVANE2CAMERA_OPERATIONS(CORVANE2CAMERA_BACKEND_TEXT, CORVANE2CAMERA_BACKEND_STATE, CORVANE2CAMERA_BACKEND_QUERY, \
                              CORVANE2CAMERA_BACKEND_QUERY_AT, CORVANE2CAMERA_BACKEND_SET,                             \
                              CORVANE2CAMERA_BACKEND_SET2, CORVANE2CAMERA_BACKEND_ACTION,                              \
                              CORVANE2CAMERA_BACKEND_GRAB, CORVANE2CAMERA_BACKEND_LAST)

// --- the private interface ----------------------------------------------------------------------

// Queries of both origins in their status form; the other operations only where CameraBase lacks
// them (EXTRA).
#define CORVANE2CAMERA_EXTRAS_IGNORE(...)
#define CORVANE2CAMERA_EXTRAS_BASE(...)
#define CORVANE2CAMERA_EXTRAS_EXTRA(...) __VA_ARGS__
#define CORVANE2CAMERA_EXTRAS_TEXT(origin, name, entry) CORVANE2CAMERA_EXTRAS_##origin(virtual const char* name() const = 0;)
#define CORVANE2CAMERA_EXTRAS_STATE(origin, name, entry, type, ctype)                                                  \
    CORVANE2CAMERA_EXTRAS_##origin(virtual type name() const = 0;)
#define CORVANE2CAMERA_EXTRAS_QUERY(origin, name, entry, type, ctype)                                                  \
    virtual Corvane2::CameraStatus name(type* value) const = 0;
#define CORVANE2CAMERA_EXTRAS_QUERY_AT(origin, name, entry, type, ctype, index, cindex)                                \
    virtual Corvane2::CameraStatus name(index at, type* value) const = 0;
#define CORVANE2CAMERA_EXTRAS_SET(origin, name, entry, type, ctype)                                                    \
    CORVANE2CAMERA_EXTRAS_##origin(virtual Corvane2::CameraStatus name(type value) = 0;)
#define CORVANE2CAMERA_EXTRAS_SET2(origin, name, entry, type1, ctype1, type2, ctype2)                                  \
    CORVANE2CAMERA_EXTRAS_##origin(virtual Corvane2::CameraStatus name(type1 first, type2 second) = 0;)
#define CORVANE2CAMERA_EXTRAS_ACTION(origin, name, entry)                                                              \
    CORVANE2CAMERA_EXTRAS_##origin(virtual Corvane2::CameraStatus name() = 0;)
#define CORVANE2CAMERA_EXTRAS_GRAB(origin, name, entry)                                                                \
    CORVANE2CAMERA_EXTRAS_##origin(                                                                                    \
        virtual Corvane2::CameraStatus name(void* pBuffer, std::size_t bufferSize, std::uint32_t timeoutMs) = 0;)
#define CORVANE2CAMERA_EXTRAS_LAST(origin, name)

/// What every camera of this library offers beyond CameraBase. Reached from a CameraBase by
/// ExtrasOf; a camera that another module made has none.
class CameraExtras {
public:
    CORVANE2CAMERA_OPERATIONS(CORVANE2CAMERA_EXTRAS_TEXT, CORVANE2CAMERA_EXTRAS_STATE, CORVANE2CAMERA_EXTRAS_QUERY,
                              CORVANE2CAMERA_EXTRAS_QUERY_AT, CORVANE2CAMERA_EXTRAS_SET, CORVANE2CAMERA_EXTRAS_SET2,
                              CORVANE2CAMERA_EXTRAS_ACTION, CORVANE2CAMERA_EXTRAS_GRAB, CORVANE2CAMERA_EXTRAS_LAST)

    /// The camera's backend: the GenICam device of a real camera, the engine of a simulated one;
    /// null for the other kind of backend.
    virtual GenICamDevice* GenICam() = 0;
    virtual CameraEngine* Simulation() = 0;

protected:
    ~CameraExtras() = default; // cameras are destroyed as CameraBase
};

/// The private interface of a camera this library made; null for null and for every other camera.
inline const CameraExtras* ExtrasOf(const Corvane2::CameraBase* camera)
{
    return dynamic_cast<const CameraExtras*>(camera);
}
inline CameraExtras* ExtrasOf(Corvane2::CameraBase* camera)
{
    return dynamic_cast<CameraExtras*>(camera);
}

/// The backend of a camera this library made, or null (for another backend, or another camera).
inline GenICamDevice* GenICamDeviceOf(Corvane2::CameraBase* camera)
{
    CameraExtras* extras = ExtrasOf(camera);
    return extras != nullptr ? extras->GenICam() : nullptr;
}
inline const GenICamDevice* GenICamDeviceOf(const Corvane2::CameraBase* camera)
{
    return GenICamDeviceOf(const_cast<Corvane2::CameraBase*>(camera));
}
inline CameraEngine* CameraEngineOf(Corvane2::CameraBase* camera)
{
    CameraExtras* extras = ExtrasOf(camera);
    return extras != nullptr ? extras->Simulation() : nullptr;
}

// --- the camera classes -------------------------------------------------------------------------

// A query that can fail is a CameraBase operation as well (BASE): that form answers the value
// alone, as the backend left it on failure.
#define CORVANE2CAMERA_FORWARD_VALUE_BASE(name, type, ...)                                                             \
    type name(__VA_ARGS__) const override                                                                              \
    {                                                                                                                  \
        type value{};                                                                                                  \
        m_backend.name(CORVANE2CAMERA_FORWARD_ARGS(__VA_ARGS__) & value);                                              \
        return value;                                                                                                  \
    }
#define CORVANE2CAMERA_FORWARD_VALUE_EXTRA(...)
#define CORVANE2CAMERA_FORWARD_ARGS(...) __VA_OPT__(at, )
#define CORVANE2CAMERA_FORWARD_TEXT(origin, name, entry)                                                               \
    const char* name() const override { return m_backend.name(); }
#define CORVANE2CAMERA_FORWARD_STATE(origin, name, entry, type, ctype)                                                 \
    type name() const override { return m_backend.name(); }
#define CORVANE2CAMERA_FORWARD_QUERY(origin, name, entry, type, ctype)                                                 \
    Corvane2::CameraStatus name(type* value) const override { return m_backend.name(value); }                          \
    CORVANE2CAMERA_FORWARD_VALUE_##origin(name, type)
#define CORVANE2CAMERA_FORWARD_QUERY_AT(origin, name, entry, type, ctype, index, cindex)                               \
    Corvane2::CameraStatus name(index at, type* value) const override { return m_backend.name(at, value); }            \
    CORVANE2CAMERA_FORWARD_VALUE_##origin(name, type, index at)
#define CORVANE2CAMERA_FORWARD_SET(origin, name, entry, type, ctype)                                                   \
    Corvane2::CameraStatus name(type value) override { return m_backend.name(value); }
#define CORVANE2CAMERA_FORWARD_SET2(origin, name, entry, type1, ctype1, type2, ctype2)                                 \
    Corvane2::CameraStatus name(type1 first, type2 second) override { return m_backend.name(first, second); }
#define CORVANE2CAMERA_FORWARD_ACTION(origin, name, entry)                                                             \
    Corvane2::CameraStatus name() override { return m_backend.name(); }
#define CORVANE2CAMERA_FORWARD_GRAB(origin, name, entry)                                                               \
    Corvane2::CameraStatus name(void* pBuffer, std::size_t bufferSize, std::uint32_t timeoutMs) override               \
    {                                                                                                                  \
        return m_backend.name(pBuffer, bufferSize, timeoutMs);                                                         \
    }
#define CORVANE2CAMERA_FORWARD_LAST(origin, name)                                                                      \
    Corvane2::CameraStatus name() const override { return m_backend.name(); }

/// A camera of kind `Kind` whose every operation is `Backend`'s. The CameraBase data word holds
/// what the maker gives (a simulated camera's model index, 0 for a real camera).
template <class Kind, class Backend>
class CameraOf final : public Kind, public CameraExtras {
public:
    template <class... Args>
    explicit CameraOf(std::uint32_t cameraWord, Args&&... args) : m_backend(std::forward<Args>(args)...)
    {
        this->m_cameraWord = cameraWord;
    }

    Backend& TheBackend() { return m_backend; }
    const Backend& TheBackend() const { return m_backend; }

    CORVANE2CAMERA_OPERATIONS(CORVANE2CAMERA_FORWARD_TEXT, CORVANE2CAMERA_FORWARD_STATE, CORVANE2CAMERA_FORWARD_QUERY,
                              CORVANE2CAMERA_FORWARD_QUERY_AT, CORVANE2CAMERA_FORWARD_SET, CORVANE2CAMERA_FORWARD_SET2,
                              CORVANE2CAMERA_FORWARD_ACTION, CORVANE2CAMERA_FORWARD_GRAB, CORVANE2CAMERA_FORWARD_LAST)

    GenICamDevice* GenICam() override
    {
        if constexpr (std::is_same_v<Backend, GenICamDevice>)
            return &m_backend;
        else
            return nullptr;
    }
    CameraEngine* Simulation() override
    {
        if constexpr (std::is_same_v<Backend, CameraEngine>)
            return &m_backend;
        else
            return nullptr;
    }

private:
    Backend m_backend;
};

} // namespace Corvane2Camera::detail
