/*
 * Reads the clocks and the press state from the engine at each call; for touch, only the one at
 * index 0 counts.
 */
#include "ui/UIPointerEvent.h"

#include "engine/core/Engine.h"
#include "engine/ui/Input.h"

namespace dh {

double GameTime() {
    return engine::Engine::Current().GetTime().time;
}
double RealTime() {
    return engine::Engine::Current().GetTime().realtimeSinceStartup;
}

bool PointerWentDownThisFrame() {
    using engine::Input;
    return Input::GetMouseButtonDown(0) ||
           (Input::TouchCount() > 0 && Input::GetTouch(0).phase == engine::TouchPhase::Began);
}

}  // namespace dh
