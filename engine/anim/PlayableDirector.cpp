/*
 * Moves a time along a timeline asset and turns the span crossed by a frame into signal messages,
 * activation of bound objects and clip behaviour calls. Play makes the behaviours and sets the
 * clock; Update hands the scaled delta to Advance, which fires signals, applies activation and
 * updates clips in that order. Signals and behaviours can call Stop in the middle of this, so
 * graphValid_ is tested again between the steps. Pause keeps the graph and its time, while Stop
 * tears it down and rewinds.
 */
#include "engine/anim/PlayableDirector.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace dh::engine {
namespace {

// Visits a track before its children. A callback that returns early skips only its own track, so a
// muted group does not silence the tracks under it.
template <class F>
void ForEachTrack(const std::vector<std::shared_ptr<TrackAsset>>& tracks, F&& f) {
    for (const auto& t : tracks) {
        f(*t);
        ForEachTrack(t->children, f);
    }
}

}  // namespace

void PlayableDirector::Play() {
    if (playing_ || !asset_) return;
    // A graph kept through Pause goes on from where it stood; only a new one resets speed and
    // time.
    if (!graphValid_) {
        graphValid_ = true;
        speed_ = 1;
        time_ = initialTime_;
        evaluated_ = false;
        CreateClipPlayables();
    }
    playing_ = true;
    Raise(played_);
}

void PlayableDirector::Pause() {
    playing_ = false;
}

void PlayableDirector::Resume() {
    if (graphValid_ && !playing_) Play();
}

void PlayableDirector::Stop() {
    if (!graphValid_) return;
    // Cleared before behaviours and listeners run, so a Stop called from one of them returns at
    // once.
    graphValid_ = playing_ = false;
    time_ = initialTime_;
    DestroyClipPlayables();
    Raise(stopped_);
}

void PlayableDirector::SetRootPlayableSpeed(float speed) {
    if (graphValid_) speed_ = speed;
}

void PlayableDirector::SetGenericBinding(const TrackAsset* track, Object* value) {
    if (track) bindings_[track] = Ref<Object>(value);
}

Object* PlayableDirector::GetGenericBinding(const TrackAsset* track) const {
    auto it = bindings_.find(track);
    return it == bindings_.end() ? nullptr : it->second.Get();
}

void PlayableDirector::Update() {
    if (playing_) Advance(Engine::Current().GetTime().deltaTime * static_cast<double>(speed_));
}

void PlayableDirector::Advance(double seconds) {
    if (!asset_) return Stop();
    const double duration = Duration();
    const double from = time_;
    double to = from + (seconds > 0 ? seconds : 0);
    const bool ends = to >= duration;
    if (ends) to = duration;
    FireSignals(from, to, !evaluated_);
    evaluated_ = true;
    time_ = to;
    if (!graphValid_) return;  // a signal stopped it
    ApplyActivation();
    UpdateClipPlayables();
    if (!graphValid_) return;  // a clip's behaviour stopped it
    if (!ends) return;
    // The overshoot is dropped: at 2.95 of 3, a step of 0.1 ends at 3 and the next pass starts
    // from 0, not the initial time. Clearing evaluated_ lets a signal at 0 fire again.
    if (ExtrapolationMode == WrapMode::Loop && duration > 0) {
        time_ = 0;
        evaluated_ = false;
    } else if (ExtrapolationMode == WrapMode::None) {
        Stop();
    }
}

// The span excludes from and includes to, so a signal at 0.1 fires in the step 0 to 0.1 and not
// again in 0.1 to 0.2. includeFrom adds the very start for the first step.
void PlayableDirector::FireSignals(double from, double to, bool includeFrom) {
    std::vector<std::string> methods;
    ForEachTrack(asset_->RootTracks(), [&](const TrackAsset& track) {
        if (track.muted) return;
        for (const auto& s : track.signals)
            if ((s.time > from || (includeFrom && s.time == from)) && s.time <= to)
                methods.push_back(s.method);
    });
    for (const auto& method : methods) GetGameObject().SendMessage(method, "");
}

void PlayableDirector::ApplyActivation() {
    ForEachTrack(asset_->RootTracks(), [&](const TrackAsset& track) {
        if (track.muted || track.kind != "Activation") return;
        auto* go = dynamic_cast<GameObject*>(GetGenericBinding(&track));
        if (!go) return;
        bool inside = false;
        // The end is exclusive, so a clip from 0 to 2 no longer covers time 2.
        for (const auto& c : track.clips) inside = inside || (time_ >= c.start && time_ < c.End());
        if (go->ActiveSelf() != inside) go->SetActive(inside);
    });
}

void PlayableDirector::CreateClipPlayables() {
    ForEachTrack(asset_->RootTracks(), [&](const TrackAsset& track) {
        if (track.muted) return;
        for (const auto& c : track.clips)
            if (c.asset)
                if (auto behaviour = c.asset->CreatePlayable(GetGameObject()))
                    clipPlayables_.push_back({c.start, c.End(), std::move(behaviour), false});
    });
}

void PlayableDirector::UpdateClipPlayables() {
    for (size_t i = 0; i < clipPlayables_.size() && graphValid_; ++i) {
        ClipPlayable& clip = clipPlayables_[i];
        const bool inside = time_ >= clip.start && time_ < clip.end;
        if (inside == clip.playing) continue;
        // Set before the call, because a Stop inside it empties the vector that clip refers into.
        clip.playing = inside;
        const auto behaviour = clip.behaviour;  // it may stop the director, destroying the graph
        if (inside)
            behaviour->OnBehaviourPlay();
        else
            behaviour->OnBehaviourPause();
    }
}

void PlayableDirector::DestroyClipPlayables() {
    // Taken out of the member first, so a Play from OnPlayableDestroy fills a fresh list and not
    // the one being walked.
    auto playables = std::move(clipPlayables_);
    clipPlayables_.clear();
    for (auto& clip : playables) clip.behaviour->OnPlayableDestroy();
}

void PlayableDirector::Raise(const std::vector<Listener>& listeners) {
    // Walks a copy, so a listener may add others; those are first called at the next raise.
    for (const auto& l : std::vector(listeners)) l(*this);
}

}  // namespace dh::engine
