// Each companion member: one cached thunk of its call site in the IL half, one call.
#include "bridge/CompanionContract.h"

namespace Corvane2Managed {

using Corvane2_Runtime::Object;
using Corvane2_Runtime::Thunk;

namespace {
// Every thunk below finds its method by this type name plus a method name, both plain strings: a
// rename in the IL half must be repeated here, as the C++ compiler cannot notice a mismatch.
constexpr char kCallSites[] = "Corvane2GUI.CompanionCallSites";
} // namespace

void ManagedCameraBase::SetCamera(void* nativeCamera) const
{
    // Being a function-local static, the thunk is built on the first call, once even when threads
    // race; if building it throws, the next call tries again.
    static const Thunk<void(Object*, void*)> call{kCallSites, "CameraSetCamera"};
    call(object(), nativeCamera);
}

ManagedCamera ManagedCamera::New()
{
    static const Thunk<Object*()> call{kCallSites, "NewManagedCamera"};
    return ManagedCamera(call());
}

ManagedGigECamera ManagedGigECamera::New()
{
    static const Thunk<Object*()> call{kCallSites, "NewManagedGigECamera"};
    return ManagedGigECamera(call());
}

namespace Gui {

CameraControlDialog CameraControlDialog::New()
{
    static const Thunk<Object*()> call{kCallSites, "NewCameraControlDialog"};
    return CameraControlDialog(call());
}

void CameraControlDialog::Connect(const ManagedCameraBase& camera) const
{
    static const Thunk<void(Object*, Object*)> call{kCallSites, "ControlConnect"};
    // Passes the managed camera object, not the native pointer; the bridge has already bound the
    // two through SetCamera.
    call(object(), camera.object());
}

void CameraControlDialog::Disconnect() const
{
    static const Thunk<void(Object*)> call{kCallSites, "ControlDisconnect"};
    call(object());
}

void CameraControlDialog::Show() const
{
    static const Thunk<void(Object*)> call{kCallSites, "ControlShow"};
    call(object());
}

void CameraControlDialog::Show(std::int32_t parent) const
{
    // The two Show overloads need differently named call sites. The parent stays signed: window
    // bits 0x80000001 arrive as -2147483647.
    static const Thunk<void(Object*, std::int32_t)> call{kCallSites, "ControlShowWithParent"};
    call(object(), parent);
}

void CameraControlDialog::ShowModal() const
{
    static const Thunk<void(Object*)> call{kCallSites, "ControlShowModal"};
    call(object());
}

void CameraControlDialog::Hide() const
{
    static const Thunk<void(Object*)> call{kCallSites, "ControlHide"};
    call(object());
}

bool CameraControlDialog::IsVisible() const
{
    // The result comes back as one byte, and any nonzero value counts as true.
    static const Thunk<std::uint8_t(Object*)> call{kCallSites, "ControlIsVisible"};
    return call(object()) != 0;
}

void CameraControlDialog::SetTitle(Object* title) const
{
    static const Thunk<void(Object*, Object*)> call{kCallSites, "ControlSetTitle"};
    call(object(), title);
}

CameraSelectionDialog CameraSelectionDialog::New()
{
    static const Thunk<Object*()> call{kCallSites, "NewCameraSelectionDialog"};
    return CameraSelectionDialog(call());
}

bool CameraSelectionDialog::ShowModal() const
{
    static const Thunk<std::uint8_t(Object*)> call{kCallSites, "SelectionShowModal"};
    return call(object()) != 0;
}

ManagedZVTGuidArray CameraSelectionDialog::GetSelectedCameraGuids() const
{
    static const Thunk<Object*(Object*)> call{kCallSites, "SelectionGetSelectedCameraGuids"};
    // A null result is wrapped unchecked, so the caller must test IsNull() before Length() or
    // CopyTo(), as the bridge's ShowModal does.
    return ManagedZVTGuidArray(call(object()));
}

void CameraSelectionDialog::SetTitle(Object* title) const
{
    // The title must already be a runtime string object; the bridge makes it with NewString just
    // before this call.
    static const Thunk<void(Object*, Object*)> call{kCallSites, "SelectionSetTitle"};
    call(object(), title);
}

} // namespace Gui
} // namespace Corvane2Managed
