/*
 * Turns a playback position into eased values and callbacks for one tween. Advance, or the
 * sequence holding the tween, hands Render a position in seconds after the delay; Render works out
 * the cycle and the fraction of it, ApplyAt bends that by loop type and ease, and the derived
 * class's ApplyCycle writes the result. Values and state are settled before OnUpdate,
 * OnStepComplete and OnComplete run. Once Fire returns false a callback has killed the tween, and
 * the caller must stop there.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"

namespace dh::engine {
namespace {
// Loop ends passed in one frame beyond this are skipped (no step callbacks for them).
constexpr int kMaxLoopEndsPerRender = 1000;
}  // namespace

bool Tween::Locked(const char* setting) const {
    if (!started_ && !parent_ && active_) return false;
    Log::Warning(std::string("Tween: ") + setting +
                 " ignored (the tween has started, is nested or was killed)");
    return true;
}

Tween& Tween::SetDelay(float seconds) {
    if (Locked("SetDelay")) return *this;
    // A NaN delay would keep `elapsed_ >= delay_` false for good, so anything not finite and
    // positive becomes 0.
    delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Locked("SetLoops")) return *this;
    loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    if (Locked("SetEase")) return *this;
    ease_ = ease;
    overshoot_ = overshootOrAmplitude;
    period_ = period;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    Made().id = std::move(id);
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    target_ = target;
    return *this;
}

Tween& Tween::SetLink(const Object& object) {
    link_ = object.LifeToken();
    return *this;
}

Tween& Tween::SetUpdate(bool independentOfTimeScale) {
    independent_ = independentOfTimeScale;
    return *this;
}

Tween& Tween::OnStart(Callback cb) {
    Made().onStart = std::move(cb);
    return *this;
}
Tween& Tween::OnUpdate(Callback cb) {
    Made().onUpdate = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(Callback cb) {
    Made().onStepComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnComplete(Callback cb) {
    Made().onComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(Callback cb) {
    Made().onKill = std::move(cb);
    return *this;
}

float Tween::Duration(bool includeLoops) const {
    const float cycle = CycleDuration();
    if (!includeLoops) return cycle;
    const int loops = EffectiveLoops(cycle);
    return loops < 0 ? -1.0f : cycle * static_cast<float>(loops);
}

int Tween::EffectiveLoops(double length) const {
    // Forever with a cycle of length 0 would have no end to reach, so it counts as one loop and
    // Render finishes the tween at position 0.
    return loops_ < 0 && !(length > 0) ? 1 : loops_;
}

void Tween::Kill(bool complete) {
    if (!active_) return;
    if (parent_) {
        Log::Warning("Tween: a tween inside a sequence is killed with its sequence");
        return;
    }
    if (complete && !complete_) Complete();  // completing kills it
    if (active_) Deactivate(true);
}

void Tween::Complete() {
    if (!active_ || complete_) return;
    if (parent_) {
        Log::Warning("Tween: a tween inside a sequence completes with its sequence");
        return;
    }
    if (!LinkAlive()) {
        Deactivate(false);
        return;
    }
    const double cycle = CycleDuration();
    const int loops = EffectiveLoops(cycle);
    if (loops > 0) {
        elapsed_ = delay_ + cycle * loops;
        Render(cycle * loops);
        return;
    }
    // Forever: the end of the cycle now playing.
    if (!started_) {
        started_ = true;
        Startup();
    }
    ApplyAt(completedLoops_, 1, cycle);
    complete_ = true;
    if (Fire(&Callbacks::onComplete)) Deactivate(true);
}

const std::string& Tween::Id() const {
    static const std::string none;
    return callbacks_ ? callbacks_->id : none;
}

Tween::Callbacks& Tween::Made() {
    if (!callbacks_) callbacks_ = std::make_unique<Callbacks>();
    return *callbacks_;
}

void Tween::Deactivate(bool notify) {
    if (!active_) return;
    // Cleared before OnKill runs, so a Kill from inside that callback returns at once. Fire calls
    // a copy, which is why the callbacks can be emptied below while one is still running.
    active_ = false;
    if (auto* sequence = dynamic_cast<Sequence*>(this)) sequence->DeactivateChildren();
    if (notify) Fire(&Callbacks::onKill);
    // What the callbacks hold (script functions among them) is let go with the tween.
    if (callbacks_) *callbacks_ = Callbacks{{}, {}, {}, {}, {}, std::move(callbacks_->id)};
    Released();
}

inline void Tween::ApplyAt(int cycle, double fraction, double length) {
    // Odd yoyo cycles are mirrored before easing, so the way back retraces the same curve:
    // fraction 0.25 of cycle 1 is eased as 0.75.
    if (loopType_ == LoopType::Yoyo && cycle % 2 == 1) fraction = 1 - fraction;
    const float eased = length > 0
                            ? EvaluateEaseFraction(ease_, static_cast<float>(fraction),
                                                   static_cast<float>(length), overshoot_, period_)
                            : 1.0f;
    const int offset = loopType_ == LoopType::Incremental ? cycle : 0;
    ApplyCycle({eased, static_cast<float>(eased * length), cycle, offset});
}

void Tween::Render(double position) {
    // Owned by the manager or the sequence while it renders, even when a callback kills it.
    if (!active_) return;
    // Most frames: forward within the cycle already playing (no start, loop end or end).
    if (started_ && position > position_ && inverseLength_ > 0) {
        const double cycles = position * inverseLength_;
        // With a cycle of 0.5 s, 3 loops and 2 completed, position 1.2 gives 2.4 cycles, so cycle
        // 2 is applied at 0.4. Position 1.5 gives 3 and falls through to the full path, which ends
        // the tween.
        if (cycles < completedLoops_ + 1 && (loops_ < 0 || cycles < loops_)) {
            position_ = position;
            ApplyAt(completedLoops_, cycles - completedLoops_, cycleLength_);
            Fire(&Callbacks::onUpdate);
            return;
        }
    }
    const double length = CycleDuration();
    const int loops = EffectiveLoops(length);
    const bool finite = loops > 0;
    const double total = finite ? length * loops : std::numeric_limits<double>::infinity();
    // Written so that NaN also becomes 0. position_ starts at -1, so a first render at 0 still
    // counts as movement.
    if (!(position > 0)) position = 0;
    if (position > total) position = total;
    if (position == position_) return;  // nothing moved (a finished tween inside a sequence)
    if (!started_) {
        started_ = true;
        Startup();
        if (!Fire(&Callbacks::onStart)) return;
    }
    position_ = position;

    // Cycles played (the ease takes the fraction as it is).
    const double cycles = position * inverseLength_;
    int done = 0;  // cycles complete at `position`
    // The end is found by comparing positions, since the product can round low: 49 * (1.0 / 49) is
    // just under 1 and would floor to 0. This branch also ends tweens of length 0. The cap below
    // keeps completedLoops_ + 1 from overflowing.
    if (finite && position >= total)
        done = loops;
    else if (length > 0)
        done = static_cast<int>(
            std::min(std::floor(cycles), double{std::numeric_limits<int>::max() - 1}));

    int stepsEnded = 0;
    if (done > completedLoops_) {
        if (done - completedLoops_ > kMaxLoopEndsPerRender)
            completedLoops_ = done - kMaxLoopEndsPerRender;
        for (int c = completedLoops_; c < done; ++c) ApplyAt(c, 1, length);
        stepsEnded = done - completedLoops_;
    }
    completedLoops_ = done;
    const bool atEnd = finite && done == loops;
    complete_ = atEnd;
    // At the end, the loop above has already put the last cycle's final value; applying cycle
    // `done` would begin one past it, and a restarting tween would jump back to its start.
    if (!atEnd) ApplyAt(done, cycles - done, length);

    if (!Fire(&Callbacks::onUpdate)) return;
    for (int i = 0; i < stepsEnded; ++i)
        if (!Fire(&Callbacks::onStepComplete)) return;
    if (!atEnd) return;
    if (!Fire(&Callbacks::onComplete)) return;
    // A nested tween stays active, since its sequence may render it again when it loops or plays
    // backwards.
    if (!parent_) Deactivate(true);
}

}  // namespace dh::engine
