// CameraSelectionDlg: both operations forward to the bridge held by the private record.
#include <Corvane2/CameraSelectionDlg.h>

#include "api/DialogTitle.h"
#include "api/SelectionDlgImpl.h"

namespace Corvane2 {

// Same order and clean-up as CameraControlDlg: record and resolver first, then the bridge.
CameraSelectionDlg::CameraSelectionDlg() : m_pImpl(new SelectionDlgImpl)
{
    try {
        m_pImpl->pBridge = new Corvane2_ILBridge::ILBridge_CameraSelectionDialog;
    } catch (...) {
        delete m_pImpl;
        throw;
    }
}

CameraSelectionDlg::~CameraSelectionDlg()
{
    delete m_pImpl->pBridge;
    delete m_pImpl;
}

void CameraSelectionDlg::ShowModal(bool* pOk, ZVTGuid* pGuid, unsigned int* pSize)
{
    m_pImpl->pBridge->ShowModal(pOk, pGuid, pSize);
}

void CameraSelectionDlg::SetTitle(const char* title)
{
    m_pImpl->pBridge->SetTitle(DialogTitle(title).c_str());
}

} // namespace Corvane2
