#pragma once
// The composition root: connects subsystems that must not name each other.

namespace dh::app {

// Called once at start-up, before any command runs.
void WireSubsystems();

}  // namespace dh::app
