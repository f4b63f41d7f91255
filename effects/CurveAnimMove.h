#pragma once
// Moves its object from StartPoint to EndPoint over TimeClamp seconds: x linearly, y along
// `curve` (over progress 0..1), as the anchored position of its UI rectangle or as its local
// position. Played from code or scripts, optionally after StartDelayTime seconds.
#include <functional>
#include <glm/vec3.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Routine.h"

namespace dh {

class CurveAnimMove : public engine::Component {
  public:
    enum class Tweenkind { RectTransform = 0, Transform = 1 };

    Tweenkind TweenKind = Tweenkind::RectTransform;
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    glm::vec3 StartPoint{0};  // x and y used
    glm::vec3 EndPoint{0};
    float TimeClamp = 1;       // seconds
    float StartDelayTime = 0;  // seconds
    std::function<void()> onComplete;
    engine::RectTransform* rectTransform = nullptr;

    // Nothing when TimeClamp is 0 or less.
    void Play();

  protected:
    void Start() override;

  private:
    void StartMove();
    engine::Routine Move();
    void PlaceAt(float progress);
};

}  // namespace dh
