// CameraControlDlg: every member forwards to the bridge held by the private record.
#include <Corvane2/CameraControlDlg.h>

#include "api/ControlDlgImpl.h"
#include "api/DialogTitle.h"

namespace Corvane2 {

// The record (and with it the resolver registration) comes first, the bridge second. If building
// the bridge fails, the new-expression has returned the bridge's storage; the record goes too and
// the failure continues to the caller. The registration stays with the runtime.
CameraControlDlg::CameraControlDlg() : m_pImpl(new ControlDlgImpl)
{
    try {
        m_pImpl->pBridge = new Corvane2_ILBridge::ILBridge_CameraControlDialog;
    } catch (...) {
        delete m_pImpl;
        throw;
    }
}

// No call on the dialog: only the bridge's reference to it is dropped.
CameraControlDlg::~CameraControlDlg()
{
    delete m_pImpl->pBridge;
    delete m_pImpl;
}

void CameraControlDlg::Connect(CameraBase* pCamera) { m_pImpl->pBridge->Connect(pCamera); }
void CameraControlDlg::Disconnect() { m_pImpl->pBridge->Disconnect(); }
void CameraControlDlg::Show() { m_pImpl->pBridge->Show(); }
void CameraControlDlg::Show(void* pParent) { m_pImpl->pBridge->Show(pParent); }
void CameraControlDlg::ShowModal() { m_pImpl->pBridge->ShowModal(); }
// A parent makes the dialog modeless: the same call as Show(pParent).
void CameraControlDlg::ShowModal(void* pParent) { m_pImpl->pBridge->Show(pParent); }
void CameraControlDlg::Hide() { m_pImpl->pBridge->Hide(); }
bool CameraControlDlg::IsVisible() { return m_pImpl->pBridge->IsVisible(); }

void CameraControlDlg::SetTitle(const char* title)
{
    m_pImpl->pBridge->SetTitle(DialogTitle(title).c_str());
}

} // namespace Corvane2
