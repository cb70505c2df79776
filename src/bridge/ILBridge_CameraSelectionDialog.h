// ILBridge_CameraSelectionDialog: holds the managed camera selection dialog, runs it, and copies
// the selected cameras' identifiers into the caller's array.
#pragma once

#include "bridge/CompanionContract.h"
#include "bridge/gcroot.h"

#include <Corvane2/CameraBase.h>

namespace Corvane2_ILBridge {

class ILBridge_CameraSelectionDialog {
public:
    /// Creates the managed dialog; a failure leaves no handle behind.
    ILBridge_CameraSelectionDialog();
    /// Drops the reference to the dialog; calls nothing on it.
    ~ILBridge_CameraSelectionDialog() = default;

    ILBridge_CameraSelectionDialog(const ILBridge_CameraSelectionDialog&) = delete;
    ILBridge_CameraSelectionDialog& operator=(const ILBridge_CameraSelectionDialog&) = delete;

    /// Runs the dialog and writes its answer to *pOk. Only on true: reads the capacity from
    /// *pSize, writes the number of selected cameras to *pSize and copies as many identifiers as
    /// fit into pGuid (a capacity with bit 31 set counts as negative: none are copied). When a
    /// call fails, nothing has been written through any of the three.
    void ShowModal(bool* pOk, Corvane2::ZVTGuid* pGuid, unsigned int* pSize);
    /// `title`: zero-terminated 16-bit text, copied into a new runtime string.
    void SetTitle(const char16_t* title);

private:
    gcroot<Corvane2Managed::Gui::CameraSelectionDialog> m_dialog;
};

} // namespace Corvane2_ILBridge
