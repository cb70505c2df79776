#include "bridge/ILBridge_CameraSelectionDialog.h"

#include <algorithm>
#include <cstdint>

namespace Corvane2_ILBridge {

using Corvane2Managed::ManagedZVTGuidArray;
using Corvane2Managed::Gui::CameraSelectionDialog;

ILBridge_CameraSelectionDialog::ILBridge_CameraSelectionDialog()
{
    m_dialog = CameraSelectionDialog::New();
}

void ILBridge_CameraSelectionDialog::ShowModal(bool* pOk, Corvane2::ZVTGuid* pGuid, unsigned int* pSize)
{
    const bool ok = m_dialog->ShowModal();
    *pOk = ok;
    if (!ok) {
        return;
    }
    const ManagedZVTGuidArray guids = m_dialog->GetSelectedCameraGuids();
    const unsigned int capacity = *pSize;
    if (guids.IsNull()) {
        Corvane2_Runtime::ThrowNullReference(); // before the count is written
    }
    const std::uint32_t length = guids.Length();
    *pSize = length; // also when larger than the capacity: tells the caller what was left out
    // Records are copied while i is below both the capacity and the length, each compared as a
    // signed 32-bit value: a capacity with bit 31 set copies nothing.
    const auto signedCapacity = static_cast<std::int32_t>(capacity);
    const auto signedLength = static_cast<std::int32_t>(length);
    const std::int32_t copy = signedCapacity <= 0 ? 0 : std::min(signedCapacity, signedLength);
    const auto toCopy = static_cast<std::uint32_t>(copy);
    if (guids.CopyTo(toCopy, pGuid) < toCopy) {
        Corvane2_Runtime::ThrowNullReference(); // a null element: the records before it are complete
    }
}

void ILBridge_CameraSelectionDialog::SetTitle(const char16_t* title)
{
    m_dialog->SetTitle(Corvane2_Runtime::NewString(title));
}

} // namespace Corvane2_ILBridge
