// The private record behind CameraSelectionDlg.
#pragma once

#include "bridge/ILBridge_CameraSelectionDialog.h"
#include "resolver/AssemblyResolver.h"

namespace Corvane2 {

struct SelectionDlgImpl {
    /// Owned by the CameraSelectionDlg (not by this record); null until the bridge is built.
    Corvane2_ILBridge::ILBridge_CameraSelectionDialog* pBridge = nullptr;
    /// Constructed right after pBridge: registers the companion resolver before any bridge exists.
    AssemblyResolver::AssemblyResolver resolver;
};

} // namespace Corvane2
