#pragma once
// Destroys its object `delayTime` game seconds after it was enabled (or after the delay was
// last set), raising OnBeforeDestroy. A pending `orderId` (not 0) is handed to `meshRenderer`'s
// sorting order on the next frame.
#include "engine/core/Component.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiEvent.h"

namespace dh {

class DelayDestory : public engine::Component {
  public:
    engine::UiEvent<> OnBeforeDestroy;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    int32_t orderId = 0;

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
