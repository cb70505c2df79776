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

// Nothing is written through pOk, pSize or pGuid until every call that can fail has succeeded:
// a failure leaves the caller's storage as it was.
void ILBridge_CameraSelectionDialog::ShowModal(bool* pOk, Corvane2::ZVTGuid* pGuid, unsigned int* pSize)
{
    if (!m_dialog->ShowModal()) {
        *pOk = false;
        return;
    }
    const ManagedZVTGuidArray guids = m_dialog->GetSelectedCameraGuids();
    if (guids.IsNull()) {
        Corvane2_Runtime::ThrowNullReference();
    }
    const unsigned int capacity = *pSize;
    const std::uint32_t length = guids.Length();
    // Records are copied while i is below both the capacity and the length, each compared as a
    // signed 32-bit value: a capacity with bit 31 set copies nothing.
    const auto signedCapacity = static_cast<std::int32_t>(capacity);
    const auto signedLength = static_cast<std::int32_t>(length);
    const std::int32_t copy = signedCapacity <= 0 ? 0 : std::min(signedCapacity, signedLength);
    const auto toCopy = static_cast<std::uint32_t>(copy);
    if (guids.CopyTo(toCopy, pGuid) < toCopy) {
        Corvane2_Runtime::ThrowNullReference(); // a null element: no record was written
    }
    *pOk = true;
    *pSize = length; // also when larger than the capacity: tells the caller what was left out
}

void ILBridge_CameraSelectionDialog::SetTitle(const char16_t* title)
{
    m_dialog->SetTitle(Corvane2_Runtime::NewString(title));
}

} // namespace Corvane2_ILBridge
