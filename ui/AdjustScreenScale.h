#pragma once
// Scales its object uniformly by the screen's aspect departure (AdjustManager::AdjustScaleX)
// clamped to [min, max], except on the axes flagged in `axis`; the `filterOut` transforms get
// the inverse scale so they keep their on-screen size.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiEvent.h"

namespace dh {

class AdjustScreenScale : public engine::Component {
  public:
    float min = 0.8f;
    float max = 1;
    std::vector<engine::Ref<engine::GameObject>> filterOut;  // their transforms
    std::vector<bool> axis = {false, false, false};
    engine::UiEvent<> OnUpdateScale;

    virtual void UpdateScale();

  protected:
    void Start() override { UpdateScale(); }

  private:
    float ClampedScale() const;
};

}  // namespace dh
