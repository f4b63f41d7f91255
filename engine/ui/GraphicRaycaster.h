#pragma once
// Lets the event system raycast the graphics of the canvas it sits on.
#include "engine/core/Component.h"

namespace dh::engine {

class GraphicRaycaster : public Component {};

}  // namespace dh::engine
