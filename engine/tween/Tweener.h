#pragma once
// A tween of one value (float or a glm vector) through a getter and a setter: from the value
// the getter reads when the tween starts playing to the end value. TweenerOf keeps the getter
// and the setter as they are given (a lambda stays a lambda), so a frame calls the setter
// directly.
#include <optional>

#include "engine/tween/Tween.h"

namespace dh::engine {

template <class T>
class Tweener : public Tween {
  public:
    T StartValue() const { return start_; }
    T EndValue() const { return end_; }

  protected:
    Tweener(T endValue, float duration, Ease ease) : Tween(ease), start_(endValue), end_(endValue) {
        SetCycleDuration(duration);
    }
    T ValueAt(const CyclePoint& point) const {
        return start_ + (end_ - start_) * (static_cast<float>(point.loopOffset) + point.eased);
    }

    T start_, end_;
};

template <class T, class Get, class Set>
class TweenerOf final : public Tweener<T> {
  public:
    TweenerOf(Get getter, Set setter, T endValue, float duration, Ease ease)
        : Tweener<T>(endValue, duration, ease),
          setter_(std::move(setter)),
          getter_(std::move(getter)) {}

  protected:
    void Startup() override {
        if (getter_) this->start_ = (*getter_)();
    }
    void ApplyCycle(const Tween::CyclePoint& point) override {
        if (setter_) (*setter_)(this->ValueAt(point));
    }
    void Released() override {
        setter_.reset();
        getter_.reset();
    }

  private:
    std::optional<Set> setter_;  // read every frame, so first
    std::optional<Get> getter_;
};

}  // namespace dh::engine
