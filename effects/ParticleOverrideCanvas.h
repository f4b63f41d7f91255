#pragma once
// Keeps the particles of an effect sorted with the canvas it is moved under: whenever its
// object gets a new parent below a canvas, every particle renderer of its hierarchy (inactive
// ones included; disabled renderers only with isContainDisable) takes that canvas's sorting
// layer and order. The parent is checked once per frame, after the regular step.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace dh {

class ParticleOverrideCanvas : public engine::Component {
  public:
    bool isContainDisable = false;

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    void OnTransformParentChanged();

    engine::Ref<engine::GameObject> parent_;
};

}  // namespace dh
