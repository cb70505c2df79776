#include "bridge/ILBridge_CameraControlDialog.h"

#include "bridge/CameraKinds.h"

#include <cstdint>

namespace Corvane2_ILBridge {

using Corvane2Managed::ManagedCamera;
using Corvane2Managed::ManagedGigECamera;
using Corvane2Managed::Gui::CameraControlDialog;

// If creating or storing the dialog throws, m_dialog (already constructed) is destroyed by the
// language before the exception leaves, which frees its handle.
ILBridge_CameraControlDialog::ILBridge_CameraControlDialog()
{
    m_dialog = CameraControlDialog::New();
}

namespace {

// A new managed camera of the kind Managed, bound to camera (its view of that kind, or null),
// connected to the dialog.
template <class Managed, class Native>
void ConnectAs(gcroot<CameraControlDialog>& dialog, Native* camera)
{
    const Managed managed = Managed::New();
    managed.SetCamera(camera);
    dialog->Connect(managed);
}

} // namespace

// The GigE view is tried first; only an object that is no GigECamera is asked for its Camera view.
void ILBridge_CameraControlDialog::Connect(Corvane2::CameraBase* pCamera)
{
    if (Corvane2::GigECamera* gige = AsGigECamera(pCamera)) {
        ConnectAs<ManagedGigECamera>(m_dialog, gige);
    } else {
        ConnectAs<ManagedCamera>(m_dialog, AsCamera(pCamera));
    }
}

void ILBridge_CameraControlDialog::Disconnect()
{
    m_dialog->Disconnect();
}

void ILBridge_CameraControlDialog::Hide()
{
    m_dialog->Hide();
}

void ILBridge_CameraControlDialog::Show()
{
    m_dialog->Show();
}

void ILBridge_CameraControlDialog::Show(void* pParent)
{
    // The dialog takes a 32-bit handle; native window ids here fit 32 bits. The bits pass
    // unchanged, so a value with bit 31 set arrives negative.
    const auto bits = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pParent));
    m_dialog->Show(static_cast<std::int32_t>(bits));
}

void ILBridge_CameraControlDialog::ShowModal()
{
    m_dialog->ShowModal();
}

bool ILBridge_CameraControlDialog::IsVisible()
{
    return m_dialog->IsVisible();
}

void ILBridge_CameraControlDialog::SetTitle(const char16_t* title)
{
    m_dialog->SetTitle(Corvane2_Runtime::NewString(title));
}

} // namespace Corvane2_ILBridge
