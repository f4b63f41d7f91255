#pragma once
// A tween made of tweens and callbacks placed on a timeline of its own. Its cycles play the
// nested tweens at their places (each reads its start values when first reached) and run the
// callbacks as the timeline passes them going forward. Build it before it starts playing; the
// nested tweens are driven by it alone and are killed with it.
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace dh::engine {

class Sequence : public Tween {
  public:
    Sequence() : Tween(Ease::Linear) {}

    // After everything so far.
    Sequence& Append(std::shared_ptr<Tween> tween);
    // At the place of the last tween appended or inserted.
    Sequence& Join(std::shared_ptr<Tween> tween);
    Sequence& Insert(float at, std::shared_ptr<Tween> tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Callback cb);
    Sequence& InsertCallback(float at, Callback cb);

  protected:
    void ApplyCycle(const CyclePoint& point) override;

  private:
    friend class Tween;
    struct Item {
        float at;
        std::shared_ptr<Tween> tween;  // or
        Callback callback;
    };
    // Whether `tween` may join: fresh, standalone, not this sequence.
    bool Accepts(const std::shared_ptr<Tween>& tween);
    void Place(float at, std::shared_ptr<Tween> tween);
    void RenderItem(Item& item, double time);
    void DeactivateChildren();

    std::vector<Item> items_;
    // Sets the cycle's duration (the timeline's end).
    void Extend(float end);
    float lastPlacedAt_ = 0;
    double lastTime_ = -1;  // timeline time of the last render; -1 before the first
    int lastCycle_ = 0;
};

}  // namespace dh::engine
