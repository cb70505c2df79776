// Each companion member: one cached thunk of its call site in the IL half, one call.
#include "bridge/CompanionContract.h"

namespace Corvane2Managed {

using Corvane2_Runtime::Object;
using Corvane2_Runtime::Thunk;

namespace {
constexpr char kCallSites[] = "Corvane2GUI.CompanionCallSites";
} // namespace

void ManagedCameraBase::SetCamera(void* nativeCamera) const
{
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

std::uint32_t ManagedZVTGuidArray::Length() const
{
    return Corvane2_Runtime::ArrayLength(object());
}

std::uint32_t ManagedZVTGuidArray::CopyTo(std::uint32_t count, Corvane2::ZVTGuid* records) const
{
    using Corvane2_Runtime::UInt32Field;
    struct Fields {
        UInt32Field value0, value1, value2, value3;
        // The four words one after another, as the runtime lays out four uint fields.
        bool Adjacent() const
        {
            return value1.Offset() == value0.Offset() + 4 && value2.Offset() == value0.Offset() + 8 &&
                   value3.Offset() == value0.Offset() + 12;
        }
    };
    if (count == 0) {
        return 0;
    }
    // One companion is loaded per process, so its field layout is looked up once.
    static const Fields fields{UInt32Field::OfArrayElement(object(), "value0"),
                               UInt32Field::OfArrayElement(object(), "value1"),
                               UInt32Field::OfArrayElement(object(), "value2"),
                               UInt32Field::OfArrayElement(object(), "value3")};
    static const bool adjacent = fields.Adjacent();

    // The loop is what a large selection costs: offsets and the element slots are fetched before
    // it, and each identifier is one 16-byte copy when the four fields lie one after another.
    Object* const* const elements = Corvane2_Runtime::ArrayElements(object());
    const std::uint32_t offset = fields.value0.Offset();
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto* element = reinterpret_cast<const unsigned char*>(elements[i]);
        if (element == nullptr) {
            return i; // this record and the ones after it stay untouched
        }
        if (adjacent) {
            __builtin_memcpy(records[i].value, element + offset, sizeof records[i].value);
        } else {
            Object* object = elements[i];
            records[i].value[0] = fields.value0.Read(object);
            records[i].value[1] = fields.value1.Read(object);
            records[i].value[2] = fields.value2.Read(object);
            records[i].value[3] = fields.value3.Read(object);
        }
    }
    return count;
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
    return ManagedZVTGuidArray(call(object()));
}

void CameraSelectionDialog::SetTitle(Object* title) const
{
    static const Thunk<void(Object*, Object*)> call{kCallSites, "SelectionSetTitle"};
    call(object(), title);
}

} // namespace Gui
} // namespace Corvane2Managed
