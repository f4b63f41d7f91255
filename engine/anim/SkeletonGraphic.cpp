/*
 * Builds an animation state whenever a skeleton is set and steps it by the scaled frame delta.
 */
#include "engine/anim/SkeletonGraphic.h"

#include "engine/core/Engine.h"

namespace dh::engine {

void SkeletonGraphic::SetSkeletonDataAsset(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    Initialize();
}

void SkeletonGraphic::Initialize() {
    // Replaces the old state, so pointers taken earlier from GetAnimationState no longer hold.
    state_ = data_ ? std::make_unique<AnimationState>(data_) : nullptr;
    if (state_ && !startingAnimation.empty())
        state_->SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonGraphic::Update() {
    if (state_) state_->Update(Engine::Current().GetTime().deltaTime * timeScale);
}

}  // namespace dh::engine
