/*
 * Turns a countdown into two emission rates: ShowTimerBarAnim() arms it, then each Update() sets
 * the rates from the time left before subtracting the frame time, until the time leaves its valid
 * range.
 */
#include "effects/UIShopTimerBarAnim.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace dh {

void UIShopTimerBarAnim::ShowTimerBarAnim(float time_, float totalTime) {
    time = time_;
    totalFixedCountTime = totalTime;
    isUpdate = true;
}

float UIShopTimerBarAnim::Rate(float min, float max) const {
    const float total = totalFixedCountTime;
    // With 15 of 20 left, the main defaults give 5 + 5 / 20 * 5 = 6.25.
    const float rate = min + (max - min) / total * (total - time);
    // std::clamp needs the lower bound first, so a minimum above the maximum is swapped.
    return std::clamp(rate, std::min(min, max), std::max(min, max));
}

void UIShopTimerBarAnim::Update() {
    if (!isUpdate) return;
    // Also false for a total of 0 or less and for NaN.
    if (!(time > 0 && time <= totalFixedCountTime)) {
        // The particle systems keep the last rates they were given.
        isUpdate = false;
        time = 0;
        return;
    }
    curMainTimeRate = Rate(minMainParticleSystemTime, maxMainParticleSystemTime);
    curSubTimeRate = Rate(minSubParticleSystemTime, maxSubParticleSystemTime);
    if (engine::ParticleSystem* main = _mainParticleSystem.Get())
        main->RateOverTime = curMainTimeRate;
    if (engine::ParticleSystem* sub = _subParticleSystem.Get()) sub->RateOverTime = curSubTimeRate;
    time -= engine::Engine::Current().GetTime().deltaTime;
}

}  // namespace dh
