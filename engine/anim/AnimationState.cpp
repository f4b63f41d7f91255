/*
 * Plays skeleton animations on numbered tracks and calls back as their events and ends go by. The
 * Set methods build an entry and hand it to Place, which retires the track's old entry and stores
 * the new one. Update then walks a copy of the tracks and lets Advance move each entry's time and
 * run its callbacks. The entry's current_ flag ties the two together: Place clears it, and Advance
 * tests it between callbacks so that a replaced entry falls silent at once.
 */
#include "engine/anim/AnimationState.h"

#include <cmath>

#include "engine/core/Log.h"

namespace dh::engine {
namespace {

// Cycles of a looping entry handled in one update at most (a very long frame).
constexpr int kMaxCyclesPerUpdate = 64;

}  // namespace

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::string_view name,
                                                         bool loop) {
    const SkeletonAnimation* animation = data_ ? data_->FindAnimation(name) : nullptr;
    if (!animation || trackIndex < 0) {
        Log::Error(
            "Skeleton animation \"" + std::string(name) + "\" not found" +
            (data_ ? " in skeleton \"" + data_->Name() + "\"" : std::string(" (no skeleton)")));
        return nullptr;
    }
    auto entry = std::make_shared<TrackEntry>();
    entry->animation_ = animation;
    entry->animationName_ = animation->name;
    entry->duration_ = animation->duration;
    entry->loop_ = loop;
    return Place(trackIndex, std::move(entry));
}

std::shared_ptr<TrackEntry> AnimationState::SetEmptyAnimation(int trackIndex, float mixDuration) {
    if (trackIndex < 0) return nullptr;
    // With animation_ left null and duration_ 0, the entry only gathers track time in Advance and
    // never completes.
    auto entry = std::make_shared<TrackEntry>();
    entry->mixDuration_ = mixDuration;
    return Place(trackIndex, std::move(entry));
}

void AnimationState::SetEmptyAnimations(float mixDuration) {
    for (int i = 0; i < TrackCount(); ++i)
        if (tracks_[i]) SetEmptyAnimation(i, mixDuration);
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || trackIndex >= TrackCount()) return nullptr;
    return tracks_[trackIndex];
}

std::shared_ptr<TrackEntry> AnimationState::Place(int trackIndex,
                                                  std::shared_ptr<TrackEntry> entry) {
    // Growing fills the skipped tracks with null, so code that walks tracks_ has to test each
    // entry.
    if (trackIndex >= TrackCount()) tracks_.resize(trackIndex + 1);
    if (tracks_[trackIndex]) tracks_[trackIndex]->current_ = false;
    entry->trackIndex_ = trackIndex;
    tracks_[trackIndex] = entry;
    return entry;
}

void AnimationState::Update(float deltaTime) {
    // Callbacks may replace entries: work on the entries as they were when the step began.
    const auto entries = tracks_;
    // An entry replaced by an earlier callback of this step is skipped here, and its replacement,
    // absent from the copy, starts moving with the next Update.
    for (const auto& entry : entries)
        if (entry && entry->current_) Advance(*entry, deltaTime * TimeScale * entry->TimeScale);
}

void AnimationState::Advance(TrackEntry& entry, float seconds) {
    if (seconds <= 0 || !entry.animation_) {
        entry.trackTime_ += seconds > 0 ? seconds : 0;
        return;
    }
    const float before = entry.trackTime_;
    const float after = before + seconds;
    entry.trackTime_ = after;
    const float duration = entry.duration_;
    // The stretch [from, to) of each cycle this step covers, events then completion.
    // Cycle arithmetic in double: a tiny duration gives a huge cycle count.
    double cycle = duration > 0 ? std::floor(static_cast<double>(before) / duration) : 0;
    // With duration 1, a step from 0.8 to 1.3 covers [0.8, 1.3) of cycle 0, completes it, then
    // covers [-0.2, 0.3) of cycle 1, which picks up events from time 0 on.
    for (int n = 0; n < kMaxCyclesPerUpdate && entry.current_; ++n, ++cycle) {
        const double start = cycle * duration;
        const auto from = static_cast<float>(before - start),
                   to = static_cast<float>(after - start);
        if (!entry.loop_ && cycle > 0) return;
        // The callback list is copied because a callback may add another to the same entry, which
        // could reallocate the vector being walked.
        for (const SkeletonEvent& e : entry.animation_->events)
            if (e.time >= from && e.time < to && entry.current_)
                for (const auto& cb : std::vector(entry.events_)) cb(entry, e);
        if (to < duration || !entry.current_) return;
        // A one-shot entry of zero duration stays in cycle 0 on each update, so the count is what
        // keeps it from completing again.
        if (!entry.loop_ && entry.completions_ > 0) return;
        ++entry.completions_;
        for (const auto& cb : std::vector(entry.complete_))
            if (entry.current_) cb(entry);
        if (!entry.loop_ || duration <= 0) return;
    }
}

}  // namespace dh::engine
