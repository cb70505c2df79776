// ILBridge_CameraControlDialog: holds the managed camera control dialog and forwards each call
// of CameraControlDlg to it, converting the arguments on the way.
#pragma once

#include "bridge/CompanionContract.h"
#include "bridge/gcroot.h"

#include <Corvane2/CameraBase.h>

namespace Corvane2_ILBridge {

class ILBridge_CameraControlDialog {
public:
    /// Creates the managed dialog; a failure leaves no handle behind.
    ILBridge_CameraControlDialog();
    /// Drops the reference to the dialog; calls nothing on it.
    ~ILBridge_CameraControlDialog() = default;

    ILBridge_CameraControlDialog(const ILBridge_CameraControlDialog&) = delete;
    ILBridge_CameraControlDialog& operator=(const ILBridge_CameraControlDialog&) = delete;

    /// Connects a new managed camera of pCamera's kind, bound to pCamera's view of that kind
    /// (a ManagedCamera bound to null for a null pointer or a camera of neither kind).
    void Connect(Corvane2::CameraBase* pCamera);
    void Disconnect();
    void Hide();
    void Show();
    /// The low 32 bits of pParent, unchanged, as the dialog's signed 32-bit parent handle.
    void Show(void* pParent);
    void ShowModal();
    bool IsVisible();
    /// `title`: zero-terminated 16-bit text, copied into a new runtime string.
    void SetTitle(const char16_t* title);

private:
    gcroot<Corvane2Managed::Gui::CameraControlDialog> m_dialog;
};

} // namespace Corvane2_ILBridge
