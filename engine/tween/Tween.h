#pragma once
// One running animation of the tween engine: a value tween (Tweener) or a sequence of tweens.
//
// A tween waits out its delay, then plays cycles of its duration: once, a set number of times
// or forever (-1), each cycle restarting, going back (yoyo) or continuing from where the last
// one ended (incremental). Its ease shapes every cycle. It is advanced by the tween manager
// every frame with the scaled frame time, or the unscaled one when it is independent of the
// time scale. Once complete it is killed; a killed tween stays a valid handle that does nothing.
//
//   auto t = TweenManager::Instance().To<float>(get, set, 10.0f, 2.0f);
//   t->SetEase(Ease::InOutSine).SetLoops(2, LoopType::Yoyo).OnComplete([] { ... });
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace dh::engine {

enum class LoopType { Restart, Yoyo, Incremental };

class Sequence;
class TweenManager;

class Tween {
  public:
    using Callback = std::function<void()>;
    // Every setting is ignored (with a warning) once the tween has started or been nested.
    Tween& SetDelay(float seconds);
    // `loops` -1 plays forever; 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot, float period = 0);
    Tween& SetId(std::string id);
    // What the tween animates; kills by target find it (any stable address).
    Tween& SetTarget(const void* target);
    // Killed silently, before touching anything, once `object` has been destroyed.
    Tween& SetLink(const Object& object);
    // True: advanced with the unscaled frame time.
    Tween& SetUpdate(bool independentOfTimeScale);
    Tween& OnStart(Callback cb);
    Tween& OnUpdate(Callback cb);
    Tween& OnStepComplete(Callback cb);
    Tween& OnComplete(Callback cb);
    Tween& OnKill(Callback cb);

    // Stops the tween; with `complete` it first jumps to its end (OnComplete runs).
    void Kill(bool complete = false);
    // Jumps to the end (of the current cycle when looping forever), runs OnComplete, then kills.
    void Complete();
    void Pause() { playing_ = false; }
    void Play() { playing_ = true; }

    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && playing_; }
    bool IsComplete() const { return complete_; }
    bool IsNested() const { return parent_ != nullptr; }
    // One cycle, or every cycle (-1: infinite), without the delay.
    float Duration(bool includeLoops = true) const;
    float Delay() const { return delay_; }
    int Loops() const { return loops_; }
    int CompletedLoops() const { return completedLoops_; }
    // Time played since the delay ended.
    double Elapsed() const { return position_ < 0 ? 0 : position_; }
    const std::string& Id() const;
    const void* Target() const { return target_; }
    bool IndependentOfTimeScale() const { return independent_; }
    // The OnComplete callback (empty when none is set).
    Callback CompleteCallback() const { return callbacks_ ? callbacks_->onComplete : nullptr; }

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

  protected:
    // Sequences start linear, value tweens with the manager's default ease.
    explicit Tween(Ease ease) : ease_(ease) {}
    // Reads the start values (the first time the tween plays).
    virtual void Startup() {}
    // A point of one cycle: `eased` (0..1) of the way through cycle number `cycle`, which is
    // `time` seconds into the cycle; `loopOffset` cycles are already added by incremental loops.
    struct CyclePoint {
        float eased;
        float time;
        int cycle;
        int loopOffset;
    };
    // Puts the animated values at that point.
    virtual void ApplyCycle(const CyclePoint& point) = 0;
    float CycleDuration() const { return cycleLength_; }
    void SetCycleDuration(float seconds) {
        cycleLength_ = seconds;
        inverseLength_ = seconds > 0 ? 1.0 / seconds : 0;
    }
    // Drops what the tween animates through, once it has been killed.
    virtual void Released() {}
    // Whether settings may still change.
    bool Locked(const char* setting) const;

  private:
    friend class TweenManager;
    friend class Sequence;

    // Standalone: advance by `dt` seconds (the delay first).
    void Advance(double dt) {
        elapsed_ += dt;
        if (elapsed_ >= delay_) Render(elapsed_ - delay_);
    }
    // Plays to `position` seconds after the delay (clamped to the full duration).
    void Render(double position);
    // Puts the values `fraction` (0..1) of the way through cycle `cycle` of `length` seconds.
    void ApplyAt(int cycle, double fraction, double length);
    // Loops as played: forever needs a cycle longer than 0.
    int EffectiveLoops(double length) const;
    // What the tween runs at its moments, and its id; kept out of line (most tweens set one
    // callback or none), so what a frame reads lies close together.
    struct Callbacks {
        Callback onStart, onUpdate, onStepComplete, onComplete, onKill;
        std::string id;
    };
    Callbacks& Made();
    // Runs that callback, if set; false once the tween has been killed (by it or before).
    bool Fire(Callback Callbacks::*which) {
        if (callbacks_ && callbacks_.get()->*which) {
            Callback copy = callbacks_.get()->*which;  // the callback may replace itself
            copy();
        }
        return active_;
    }
    // Runs a callback unless the tween has been killed; false once it has.
    bool Fire(const Callback& cb) {
        if (cb) {
            Callback copy = cb;
            copy();
        }
        return active_;
    }
    bool LinkAlive() const { return !link_ || link_->object != nullptr; }
    // Inactive from now on; with `notify` OnKill runs.
    void Deactivate(bool notify);

    // What every frame reads first, together.
    float cycleLength_ = 0;
    double inverseLength_ = 0;  // 1 / cycleLength_ (0 for no length): a frame multiplies
    double elapsed_ = 0;        // with the delay, standalone only
    double position_ = -1;      // after the delay; -1 before the first render
    int completedLoops_ = 0;
    float delay_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_;
    float overshoot_ = kDefaultOvershoot;
    float period_ = 0;
    bool active_ = true;
    bool playing_ = true;
    bool started_ = false;
    bool complete_ = false;
    bool independent_ = false;
    Sequence* parent_ = nullptr;
    std::shared_ptr<detail::Life> link_;
    std::unique_ptr<Callbacks> callbacks_;
    const void* target_ = nullptr;
};

}  // namespace dh::engine
