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
    if (GameTime() <= _time) return;
    engine::Engine::Current().Destroy(&GetGameObject());
    OnBeforeDestroy.Invoke();
    _time = std::numeric_limits<double>::infinity();  // destroyed: raised once
}

}  // namespace dh
