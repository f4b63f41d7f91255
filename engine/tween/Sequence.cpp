/*
 * Plays nested tweens and callbacks along one timeline. The building calls check that the sequence
 * is still open, place an item and lengthen the cycle to fit it. ApplyCycle then takes a cycle and
 * a time, compares them with the last ones rendered to find the direction, and passes each nested
 * tween its own local time. lastTime_ and lastCycle_ carry that memory between renders.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace dh::engine {
namespace {
// Negative, infinite and NaN places all become 0.
float SanePlace(float at) {
    return std::isfinite(at) && at > 0 ? at : 0;
}
}  // namespace

bool Sequence::Accepts(const std::shared_ptr<Tween>& tween) {
    if (Locked("adding to a sequence")) return false;
    const char* reason = nullptr;
    // The null test comes first because the later ones dereference the tween.
    if (!tween)
        reason = "no tween";
    else if (tween.get() == this)
        reason = "a sequence cannot hold itself";
    else if (!tween->IsActive())
        reason = "the tween was killed";
    else if (tween->IsNested())
        reason = "the tween is already in a sequence";
    else if (tween->started_)
        reason = "the tween has already started";
    if (!reason) return true;
    Log::Warning(std::string("Tween: not added to the sequence: ") + reason);
    return false;
}

void Sequence::Place(float at, std::shared_ptr<Tween> tween) {
    if (tween->loops_ < 0) {
        // An endless tween would give the timeline no finite end.
        Log::Warning("Tween: a tween looping forever plays once inside a sequence");
        tween->loops_ = 1;
    }
    tween->parent_ = this;
    lastPlacedAt_ = at;
    // A tween placed at 1 with delay 0.5 and length 2 needs a cycle of at least 3.5.
    Extend(at + tween->delay_ + tween->Duration(true));
    items_.push_back({at, std::move(tween), {}});
}

Sequence& Sequence::Append(std::shared_ptr<Tween> tween) {
    if (Accepts(tween)) Place(CycleDuration(), std::move(tween));
    return *this;
}

Sequence& Sequence::Join(std::shared_ptr<Tween> tween) {
    if (Accepts(tween)) Place(lastPlacedAt_, std::move(tween));
    return *this;
}

Sequence& Sequence::Insert(float at, std::shared_ptr<Tween> tween) {
    if (Accepts(tween)) Place(SanePlace(at), std::move(tween));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!Locked("AppendInterval")) SetCycleDuration(CycleDuration() + SanePlace(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(Callback cb) {
    // Callbacks leave lastPlacedAt_ alone, so a later Join still lines up with the last tween.
    return InsertCallback(CycleDuration(), std::move(cb));
}

Sequence& Sequence::InsertCallback(float at, Callback cb) {
    if (Locked("InsertCallback") || !cb) return *this;
    at = SanePlace(at);
    Extend(at);
    items_.push_back({at, nullptr, std::move(cb)});
    return *this;
}

void Sequence::Extend(float end) {
    SetCycleDuration(std::max(CycleDuration(), end));
}

void Sequence::RenderItem(Item& item, double time) {
    Tween& t = *item.tween;
    const double local = time - item.at - t.delay_;
    // A tween that has started is rendered even at a negative local time, which lets rewinding
    // return it to its start.
    if (local < 0 && !t.started_) return;  // not reached yet
    t.Render(local);
}

void Sequence::ApplyCycle(const CyclePoint& point) {
    const double time = point.time;
    // A restarted cycle first puts every nested tween back to its start.
    if (lastTime_ >= 0 && lastCycle_ != point.cycle && loopType_ != LoopType::Yoyo) {
        // Goes backwards so that where several tweens drive one value, the earliest has the last
        // word.
        for (auto it = items_.rbegin(); it != items_.rend() && IsActive(); ++it)
            if (it->tween) RenderItem(*it, 0);
        // Below every place, so a callback at 0 fires again in the new cycle.
        lastTime_ = -1;
    }
    lastCycle_ = point.cycle;
    const bool forward = time >= lastTime_;
    if (forward) {
        // Callbacks fire when their place lies after the last time and up to the present one: a
        // step from 0.9 to 1.1 fires one at 1, and the next step does not. The loop stops once the
        // sequence is no longer active.
        for (size_t i = 0; i < items_.size() && IsActive(); ++i) {
            Item& item = items_[i];
            if (item.tween)
                RenderItem(item, time);
            else if (item.at > lastTime_ && item.at <= time)
                Fire(item.callback);
        }
    } else {
        for (auto it = items_.rbegin(); it != items_.rend() && IsActive(); ++it)
            if (it->tween) RenderItem(*it, time);
    }
    lastTime_ = time;
}

void Sequence::DeactivateChildren() {
    for (Item& item : items_)
        if (item.tween) item.tween->Deactivate(false);
}

}  // namespace dh::engine
