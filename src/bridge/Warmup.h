// The companions' part of the background warm-up (Corvane2::PrepareDialogs).
#pragma once

namespace Corvane2_ILBridge {

/// Loads both companions (through the resolver, which the caller has subscribed) and runs the GUI
/// companion's own warm-up when it has one. Throws ManagedException for a managed failure.
void PrepareCompanions();

} // namespace Corvane2_ILBridge
