// The companion members this library uses, seen from C++: one view class per managed class of
// the two companions, one member per managed member, each forwarding through one call site of the
// IL half (CompanionCallSites.cs).
//
// A view is a raw pointer to the managed object and may live only on the stack (a local, a
// temporary, an argument); to keep an object beyond a call, store it in a gcroot. New() constructs
// through a call site too: the C API's construction aborts the process on a throwing constructor.
#pragma once

#include "runtime/Managed.h"

#include <Corvane2/CameraBase.h>

#include <cstdint>

namespace Corvane2Managed {

/// Base of the views: the object they look at.
class ManagedObjectView {
public:
    explicit ManagedObjectView(Corvane2_Runtime::Object* object) : m_object(object) {}
    Corvane2_Runtime::Object* object() const { return m_object; }
    bool IsNull() const { return m_object == nullptr; }

private:
    Corvane2_Runtime::Object* m_object;
};

/// Corvane2Managed.ManagedCameraBase
class ManagedCameraBase : public ManagedObjectView {
public:
    using ManagedObjectView::ManagedObjectView;
    /// Binds the managed camera to a native camera (passed as IntPtr, its value unchanged).
    void SetCamera(void* nativeCamera) const;
};

/// Corvane2Managed.ManagedCamera
class ManagedCamera : public ManagedCameraBase {
public:
    using ManagedCameraBase::ManagedCameraBase;
    static ManagedCamera New();
};

/// Corvane2Managed.ManagedGigECamera
class ManagedGigECamera : public ManagedCameraBase {
public:
    using ManagedCameraBase::ManagedCameraBase;
    static ManagedGigECamera New();
};

/// Corvane2Managed.ManagedZVTGuid[]: the selection as the GUI companion returns it. Elements are
/// read straight from the objects (Corvane2_Runtime::ReadUInt32Words), with no managed call.
class ManagedZVTGuidArray : public ManagedObjectView {
public:
    using ManagedObjectView::ManagedObjectView;
    /// Number of elements. The array must not be null.
    std::uint32_t Length() const;
    /// Copies elements 0 .. count-1 (count <= Length()) into records 0 .. count-1: the fields
    /// value0..value3 of element i become words 0..3 of record i. Returns count; when an
    /// element among them is null, returns its index and writes no record at all. Throws
    /// ManagedException (System.MissingFieldException) when the companion's element type lacks
    /// one of the four uint fields.
    std::uint32_t CopyTo(std::uint32_t count, Corvane2::ZVTGuid* records) const;
};

namespace Gui {

/// Corvane2Managed.Gui.CameraControlDialog
class CameraControlDialog : public ManagedObjectView {
public:
    using ManagedObjectView::ManagedObjectView;
    static CameraControlDialog New();
    void Connect(const ManagedCameraBase& camera) const;
    void Disconnect() const;
    void Show() const;
    void Show(std::int32_t parent) const;
    void ShowModal() const;
    void Hide() const;
    bool IsVisible() const;
    /// `title` is a runtime string (Corvane2_Runtime::NewString).
    void SetTitle(Corvane2_Runtime::Object* title) const;
};

/// Corvane2Managed.Gui.CameraSelectionDialog
class CameraSelectionDialog : public ManagedObjectView {
public:
    using ManagedObjectView::ManagedObjectView;
    static CameraSelectionDialog New();
    bool ShowModal() const;
    ManagedZVTGuidArray GetSelectedCameraGuids() const;
    void SetTitle(Corvane2_Runtime::Object* title) const;
};

} // namespace Gui
} // namespace Corvane2Managed
