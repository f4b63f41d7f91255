#pragma once
// The playing state of a skeleton: numbered tracks, each playing one entry (an animation of
// the skeleton, looping or not, or the empty animation). Update(dt) advances every track,
// raises the animation's events as their times pass and the completion of an entry each time
// it reaches the end of its animation (once for a one-shot entry, every cycle for a looping
// one). Callbacks may set new animations; the entry they replace gets no further callbacks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace dh::engine {

class TrackEntry {
  public:
    using Callback = std::function<void(TrackEntry&)>;
    using EventCallback = std::function<void(TrackEntry&, const SkeletonEvent&)>;

    int TrackIndex() const { return trackIndex_; }
    // Empty for the empty animation.
    const std::string& AnimationName() const { return animationName_; }
    float AnimationDuration() const { return duration_; }
    bool IsEmptyAnimation() const { return animation_ == nullptr; }
    bool Loop() const { return loop_; }
    float TrackTime() const { return trackTime_; }
    float MixDuration() const { return mixDuration_; }
    float TimeScale = 1;
    float Alpha = 1;

    // Each completion of this entry, in the order added.
    void AddComplete(Callback callback) { complete_.push_back(std::move(callback)); }
    void AddEvent(EventCallback callback) { events_.push_back(std::move(callback)); }
    bool IsComplete() const { return completions_ > 0; }

  private:
    friend class AnimationState;

    int trackIndex_ = 0;
    const SkeletonAnimation* animation_ = nullptr;
    std::string animationName_;
    float duration_ = 0;
    bool loop_ = false;
    float trackTime_ = 0;
    float mixDuration_ = 0;
    int completions_ = 0;
    bool current_ = true;
    std::vector<Callback> complete_;
    std::vector<EventCallback> events_;
};

class AnimationState {
  public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

    const std::shared_ptr<const SkeletonData>& Data() const { return data_; }
    // Replaces the track's entry; null (and an error logged) when the skeleton has no
    // animation of that name or the track index is negative.
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::string_view name, bool loop);
    std::shared_ptr<TrackEntry> SetEmptyAnimation(int trackIndex, float mixDuration);
    // Every track to the empty animation.
    void SetEmptyAnimations(float mixDuration);
    void ClearTracks() { tracks_.clear(); }
    // The entry playing on that track, or null.
    std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
    int TrackCount() const { return static_cast<int>(tracks_.size()); }
    float TimeScale = 1;

    void Update(float deltaTime);

  private:
    std::shared_ptr<TrackEntry> Place(int trackIndex, std::shared_ptr<TrackEntry> entry);
    static void Advance(TrackEntry& entry, float seconds);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
};

}  // namespace dh::engine
