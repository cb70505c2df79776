/*
 * Runs the GUI companion's managed warm-up through a thunk built on first use.
 */
#include "bridge/Warmup.h"

#include "runtime/Managed.h"

namespace Corvane2_ILBridge {

void PrepareCompanions()
{
    static const Corvane2_Runtime::Thunk<void()> prepare{"Corvane2GUI.WarmupCallSites", "PrepareCompanions"};
    prepare();
}

} // namespace Corvane2_ILBridge
