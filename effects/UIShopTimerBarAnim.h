#pragma once
// The shop timer bar's sparkle: as the remaining time runs down from totalFixedCountTime to 0
// the emission rates of the two particle systems rise linearly from their minimum to their
// maximum (with the defaults: main 5 to 10, sub 10 to 30 per second).
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"

namespace dh {

class UIShopTimerBarAnim : public engine::Component {
  public:
    engine::Ref<engine::ParticleSystem> _mainParticleSystem;
    engine::Ref<engine::ParticleSystem> _subParticleSystem;
    float totalFixedCountTime = 20;
    float minMainParticleSystemTime = 5;
    float maxMainParticleSystemTime = 10;
    float minSubParticleSystemTime = 10;
    float maxSubParticleSystemTime = 30;
    float curMainTimeRate = 0;
    float curSubTimeRate = 0;
    bool isUpdate = false;
    float time = 0;

    // Counts down from `time` seconds left of `totalTime`.
    void ShowTimerBarAnim(float time, float totalTime);

  protected:
    void Update() override;

  private:
    // min + (max - min) / T x (T - time), clamped to [min, max].
    float Rate(float min, float max) const;
};

}  // namespace dh
