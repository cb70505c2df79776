#include "bridge/ILBridge_CameraSelectionDialog.h"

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
    // Both bounds compared as signed 32-bit values: a capacity with bit 31 set copies nothing.
    const auto signedCapacity = static_cast<std::int32_t>(capacity);
    const auto signedLength = static_cast<std::int32_t>(length);
    for (std::int32_t i = 0; i < signedCapacity && i < signedLength; ++i) {
        std::uint32_t words[4];
        if (!guids.ReadAt(static_cast<std::uint32_t>(i), words)) {
            Corvane2_Runtime::ThrowNullReference(); // records before this one stay complete
        }
        pGuid[i].value[0] = words[0];
        pGuid[i].value[1] = words[1];
        pGuid[i].value[2] = words[2];
        pGuid[i].value[3] = words[3];
    }
}

void ILBridge_CameraSelectionDialog::SetTitle(const char16_t* title)
{
    m_dialog->SetTitle(Corvane2_Runtime::NewString(title));
}

} // namespace Corvane2_ILBridge
