#pragma once
// Plays a timeline asset on the frame clock (scaled time). Play builds the playable graph
// (valid until Stop) starting at the initial time with the root playable's speed 1; while
// playing, time advances by the frame's delta times that speed. Passing a signal of an unmuted
// track sends its method as a message to the director's object; an unmuted activation track
// keeps its bound object active exactly while a clip covers the time. At the end: wrap mode
// None stops (time back to the initial time), Hold stays at the end, Loop starts over.
// Clips with an asset on unmuted tracks get their behaviours while the graph is valid; each
// hears when the time enters and leaves its clip, and when the graph goes (PlayableAsset.h).
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/anim/TimelineAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dh::engine {

class PlayableDirector : public Component {
  public:
    enum class PlayState { Paused, Playing };
    enum class WrapMode { Hold, Loop, None };
    using Listener = std::function<void(PlayableDirector&)>;

    const std::shared_ptr<TimelineAsset>& PlayableAsset() const { return asset_; }
    void SetPlayableAsset(std::shared_ptr<TimelineAsset> asset) { asset_ = std::move(asset); }
    WrapMode ExtrapolationMode = WrapMode::None;

    void Play();
    void Pause();
    void Resume();
    void Stop();
    // Paused also while stopped (no graph).
    PlayState State() const { return playing_ ? PlayState::Playing : PlayState::Paused; }
    bool IsGraphValid() const { return graphValid_; }
    float RootPlayableSpeed() const { return speed_; }
    // Ignored without a valid graph.
    void SetRootPlayableSpeed(float speed);

    double Time() const { return time_; }
    void SetTime(double time) { time_ = time; }
    double InitialTime() const { return initialTime_; }
    void SetInitialTime(double time) { initialTime_ = time; }
    double Duration() const { return asset_ ? asset_->Duration() : 0; }

    void SetGenericBinding(const TrackAsset* track, Object* value);
    // Null when unbound or the bound object is gone.
    Object* GetGenericBinding(const TrackAsset* track) const;

    // Raised by Play (and Resume) when playback starts, by Stop when it ends.
    void AddPlayed(Listener listener) { played_.push_back(std::move(listener)); }
    void AddStopped(Listener listener) { stopped_.push_back(std::move(listener)); }

  protected:
    void Update() override;
    void OnDisable() override { Stop(); }

  private:
    void Advance(double seconds);
    void FireSignals(double from, double to, bool includeFrom);
    void ApplyActivation();
    void CreateClipPlayables();
    void UpdateClipPlayables();
    void DestroyClipPlayables();
    void Raise(const std::vector<Listener>& listeners);

    std::shared_ptr<TimelineAsset> asset_;
    std::map<const TrackAsset*, Ref<Object>> bindings_;
    std::vector<Listener> played_, stopped_;
    struct ClipPlayable {
        double start = 0, end = 0;
        std::shared_ptr<PlayableBehaviour> behaviour;  // shared: kept alive while it is called
        bool playing = false;
    };
    std::vector<ClipPlayable> clipPlayables_;
    double time_ = 0;
    double initialTime_ = 0;
    float speed_ = 1;
    bool graphValid_ = false;
    bool playing_ = false;
    bool evaluated_ = false;  // whether the graph has advanced since Play
};

}  // namespace dh::engine
