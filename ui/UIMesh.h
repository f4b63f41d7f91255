#pragma once
// The framework's names for the geometry of UI graphics (the engine's mesh types).
#include "engine/ui/UiMesh.h"

namespace dh {

using UIVertex = engine::UiVertex;
using UIMesh = engine::UiMesh;

}  // namespace dh
