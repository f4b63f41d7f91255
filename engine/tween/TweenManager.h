#pragma once
// The tween engine of one Engine (a service): makes tweens and sequences, advances every
// standalone tween once per frame (before the behaviours' Update), and kills them by target,
// by id or all at once. Tweens made during a frame start playing in the next one.
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweener.h"

namespace dh::engine {

class Engine;
class Services;

class TweenManager {
  public:
    static TweenManager& Instance();

    // A tween from the getter's value (read when it starts) to `endValue` over `duration`
    // seconds (a negative or non-finite duration counts as 0: it ends in its first frame).
    // `getter` returns a T, `setter` takes one (lambdas or any callables).
    template <class T, class Get, class Set>
    std::shared_ptr<Tweener<T>> To(Get getter, Set setter, T endValue, float duration) {
        if (!(std::isfinite(duration) && duration >= 0)) {
            Log::Warning("Tween: duration must be 0 or more; the tween ends at once");
            duration = 0;
        }
        auto tween = std::make_shared<TweenerOf<T, Get, Set>>(std::move(getter), std::move(setter),
                                                              endValue, duration, defaultEase_);
        Add(tween);
        return tween;
    }
    std::shared_ptr<Sequence> NewSequence();

    // The active standalone tweens with that target / id.
    std::vector<std::shared_ptr<Tween>> TweensOfTarget(const void* target) const;
    std::vector<std::shared_ptr<Tween>> TweensById(std::string_view id) const;
    // Kill (completing first when `complete`) and return how many were killed.
    int Kill(const void* target, bool complete = false);
    int KillById(std::string_view id, bool complete = false);
    int KillAll(bool complete = false);
    size_t ActiveCount() const;

    // The ease new value tweens start with (OutQuad unless changed).
    Ease DefaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }

    // One frame: every playing tween advances by the scaled or the unscaled delta.
    void Update(float deltaTime, float unscaledDeltaTime);

    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

  private:
    friend class Services;
    TweenManager();
    void Add(std::shared_ptr<Tween> tween);
    static int KillEach(const std::vector<std::shared_ptr<Tween>>& tweens, bool complete);
    // Drops killed and nested tweens (not while updating).
    void Sweep();

    std::vector<std::shared_ptr<Tween>> tweens_;
    Ease defaultEase_ = Ease::OutQuad;
    Engine* engine_ = nullptr;
    int hookId_ = 0;
    bool updating_ = false;
};

}  // namespace dh::engine
