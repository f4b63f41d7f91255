#pragma once
// Destroys its object `delayTime` game seconds after it was enabled (or after the delay was
// last set), raising OnBeforeDestroy.
#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace dh {

class DelayDestory : public engine::Component {
  public:
    engine::UiEvent<> OnBeforeDestroy;

    float DelayTime() const { return delayTime; }
    // Stores the delay and moves the deadline to now + `seconds`.
    void SetDelayTime(float seconds);

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    float delayTime = 4;
    double _time = 0;  // the deadline, game time
};

}  // namespace dh
