/*
 * Sets the fixed level, and the frame rate only if an engine is current.
 */
#include "sdk/WXLevelSystem.h"

#include "engine/core/Engine.h"

namespace dh {

void WXLevelSystem::Init() {
    curLevel = 3;
    if (engine::Engine::HasCurrent()) engine::Engine::Current().SetTargetFrameRate(50);
}

}  // namespace dh
