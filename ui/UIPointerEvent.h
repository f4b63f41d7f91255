#pragma once
// The listener lists of the pointer components: UIVoidEvent's listeners take no argument,
// UIPointerEvent's receive the pointer event record.
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiEvent.h"

namespace dh {

using UIVoidEvent = engine::UiEvent<>;
using UIPointerEvent = engine::UiEvent<engine::PointerEventData&>;

// Game time (scaled) and real time since start-up of the current engine, in seconds.
double GameTime();
double RealTime();
// Whether this frame started a press of the pointer (mouse button 0 or touch 0 began).
bool PointerWentDownThisFrame();

}  // namespace dh
