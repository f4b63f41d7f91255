/*
 * Keeps the list of tweens and moves the standalone ones forward once a frame. With an owning
 * engine, a BeforeUpdate hook feeds both frame times to Update; the hook captures `this`, so the
 * destructor has to remove it. Kills first copy the matching tweens into a list of their own, then
 * kill those, then sweep. While Update runs, updating_ makes Sweep leave dead entries in place for
 * later.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace dh::engine {

TweenManager& TweenManager::Instance() {
    return Services::Current().Get<TweenManager>();
}

TweenManager::TweenManager() {
    engine_ = Services::Current().Owner();
    if (!engine_) return;  // no frame loop: only Update() advances the tweens
    hookId_ = engine_->AddFrameHook(FrameHook::BeforeUpdate, [this] {
        const FrameTime& time = engine_->GetTime();
        Update(time.deltaTime, time.unscaledDeltaTime);
    });
}

TweenManager::~TweenManager() {
    if (engine_) engine_->RemoveFrameHook(hookId_);
}

std::shared_ptr<Sequence> TweenManager::NewSequence() {
    auto sequence = std::make_shared<Sequence>();
    Add(sequence);
    return sequence;
}

void TweenManager::Add(std::shared_ptr<Tween> tween) {
    tweens_.push_back(std::move(tween));
}

std::vector<std::shared_ptr<Tween>> TweenManager::TweensOfTarget(const void* target) const {
    std::vector<std::shared_ptr<Tween>> out;
    // Tweens without a target hold null, so null must match nothing, or Kill(nullptr) would end
    // all of those.
    if (!target) return out;
    for (const auto& t : tweens_)
        if (t->IsActive() && !t->IsNested() && t->Target() == target) out.push_back(t);
    return out;
}

std::vector<std::shared_ptr<Tween>> TweenManager::TweensById(std::string_view id) const {
    std::vector<std::shared_ptr<Tween>> out;
    for (const auto& t : tweens_)
        if (t->IsActive() && !t->IsNested() && t->Id() == id) out.push_back(t);
    return out;
}

int TweenManager::KillEach(const std::vector<std::shared_ptr<Tween>>& tweens, bool complete) {
    int killed = 0;
    // Walks the caller's copy, not tweens_: a callback may add tweens and so reallocate that list.
    for (const auto& t : tweens) {
        if (!t->IsActive()) continue;  // an earlier one's callbacks may have killed it
        t->Kill(complete);
        ++killed;
    }
    return killed;
}

int TweenManager::Kill(const void* target, bool complete) {
    const int killed = KillEach(TweensOfTarget(target), complete);
    // Does nothing when a callback gets here during Update; the dead entry is then dropped by a
    // later sweep.
    Sweep();
    return killed;
}

int TweenManager::KillById(std::string_view id, bool complete) {
    const int killed = KillEach(TweensById(id), complete);
    Sweep();
    return killed;
}

int TweenManager::KillAll(bool complete) {
    std::vector<std::shared_ptr<Tween>> all;
    for (const auto& t : tweens_)
        if (t->IsActive() && !t->IsNested()) all.push_back(t);
    const int killed = KillEach(all, complete);
    Sweep();
    return killed;
}

size_t TweenManager::ActiveCount() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) {
        return t->IsActive() && !t->IsNested();
    }));
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    if (updating_) return;
    updating_ = true;
    bool stale = false;  // killed or nested tweens to drop after the loop
    // Tweens added by callbacks during this loop wait for the next frame. Nothing is removed
    // from the list while it runs, so the list keeps each tween alive through its callbacks.
    const size_t count = tweens_.size();
    // By index up to the old size, as a push_back from a callback may move the vector's storage
    // and break iterators.
    for (size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].get();
        if (!t->IsActive() || t->IsNested()) {
            stale = true;
            continue;
        }
        if (!t->playing_) continue;
        // Checked before Advance, so the tween's setter is not called once the linked object is
        // gone.
        if (!t->LinkAlive()) {
            t->Deactivate(false);
            stale = true;
            continue;
        }
        t->Advance(t->independent_ ? unscaledDeltaTime : deltaTime);
        // Looks only at the tween just advanced; one at a lower index killed by its callbacks is
        // noticed next frame.
        stale = stale || !t->active_;
    }
    updating_ = false;
    if (stale) Sweep();
}

void TweenManager::Sweep() {
    if (updating_) return;
    std::erase_if(tweens_, [](const auto& t) { return !t->IsActive() || t->IsNested(); });
}

}  // namespace dh::engine
