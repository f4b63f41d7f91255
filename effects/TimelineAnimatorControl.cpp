/*
 * Finds the animator on its own object and applies the configured starting state to it.
 */
#include "effects/TimelineAnimatorControl.h"

#include "engine/core/GameObject.h"

namespace dh {

void TimelineAnimatorControl::Awake() {
    _animator = GetGameObject().GetComponent<engine::Animator>();
    if (_animator) _animator->SetEnabled(_defaultEnable);
}

}  // namespace dh
