#pragma once
// A skeleton drawn as a UI graphic: its skeleton asset, the animation it starts with, and the
// animation state it advances every frame (scaled time). The graphic's colour tints the whole
// skeleton (its alpha fades it).
#include <memory>
#include <string>

#include "engine/anim/AnimationState.h"
#include "engine/ui/Graphic.h"

namespace dh::engine {

class SkeletonGraphic : public Graphic {
  public:
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1;

    const std::shared_ptr<const SkeletonData>& SkeletonDataAsset() const { return data_; }
    // A new animation state on that skeleton, playing the starting animation (if any).
    void SetSkeletonDataAsset(std::shared_ptr<const SkeletonData> data);
    // Null until a skeleton is set.
    AnimationState* GetAnimationState() { return state_.get(); }
    // Plays the starting animation anew.
    void Initialize();

  protected:
    void Update() override;

  private:
    std::shared_ptr<const SkeletonData> data_;
    std::unique_ptr<AnimationState> state_;
};

}  // namespace dh::engine
