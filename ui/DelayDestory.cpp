/*
 * Holds one deadline in game time that Update compares with the clock each frame; enabling again
 * restarts the full delay.
 */
#include "ui/DelayDestory.h"

#include <limits>

#include "engine/core/Engine.h"
#include "ui/UIPointerEvent.h"

namespace dh {

void DelayDestory::OnEnable() {
    _time = GameTime() + delayTime;
}

void DelayDestory::SetDelayTime(float seconds) {
    delayTime = seconds;
    _time = GameTime() + seconds;
}

void DelayDestory::Update() {
    if (GameTime() > _time) {
        engine::Engine::Current().Destroy(&GetGameObject());
        OnBeforeDestroy.Invoke();
        _time = std::numeric_limits<double>::infinity();  // destroyed: raised once
    }
    // The order is handed over once and then cleared, so later frames leave the renderer's order
    // alone.
    if (orderId == 0) return;
    if (meshRenderer) meshRenderer->SetSortingOrder(orderId);
    orderId = 0;
}

}  // namespace dh
