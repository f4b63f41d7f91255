#pragma once
// A tween of one value (float or a glm vector) through a getter and a setter: from the value
// the getter reads when the tween starts playing to the end value.
#include <functional>

#include "engine/tween/Tween.h"

namespace dh::engine {

template <class T>
class Tweener : public Tween {
  public:
    Tweener(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration,
            Ease ease)
        : Tween(ease),
          setter_(std::move(setter)),
          start_(endValue),
          end_(endValue),
          getter_(std::move(getter)) {
        SetCycleDuration(duration);
    }

    T StartValue() const { return start_; }
    T EndValue() const { return end_; }

  protected:
    void Startup() override { start_ = getter_(); }
    void ApplyCycle(const CyclePoint& point) override {
        setter_(start_ + (end_ - start_) * (static_cast<float>(point.loopOffset) + point.eased));
    }
    void Released() override {
        getter_ = nullptr;
        setter_ = nullptr;
    }

  private:
    // What every frame reads first; the getter runs once.
    std::function<void(T)> setter_;
    T start_, end_;
    std::function<T()> getter_;
};

}  // namespace dh::engine
