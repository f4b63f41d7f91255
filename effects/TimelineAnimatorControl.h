#pragma once
// Lets a timeline start and stop the animator beside it; the animator starts enabled or not
// as `_defaultEnable` says.
#include "effects/ITimelineBindControl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

namespace dh {

class TimelineAnimatorControl : public engine::Component, public ITimelineBindControl {
  public:
    bool _defaultEnable = false;

    void Play() override {
        if (_animator) _animator->SetEnabled(true);
    }
    void Stop() override {
        if (_animator) _animator->SetEnabled(false);
    }

    // The creation step: takes the animator and sets it to _defaultEnable (template readers
    // run it again once the fields are read).
    void Awake() override;

  private:
    engine::Ref<engine::Animator> _animator;
};

}  // namespace dh
