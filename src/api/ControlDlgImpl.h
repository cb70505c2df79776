// The private record behind CameraControlDlg.
#pragma once

#include "bridge/ILBridge_CameraControlDialog.h"
#include "resolver/AssemblyResolver.h"

namespace Corvane2 {

struct ControlDlgImpl {
    /// Owned by the CameraControlDlg (not by this record); null until the bridge is built.
    Corvane2_ILBridge::ILBridge_CameraControlDialog* pBridge = nullptr;
    /// Constructed right after pBridge: registers the companion resolver before any bridge exists.
    AssemblyResolver::AssemblyResolver resolver;
};

} // namespace Corvane2
