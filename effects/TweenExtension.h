#pragma once
// Script-friendly tweens of a transform's position and scale and of a plain float. Each starts
// the tween engine's tween of that kind on the object (its default ease, no snapping) and
// returns it; `onComplete`, when given, runs once when the tween completes and is then
// released.
#include <functional>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace dh {

class TweenExtension {
  public:
    using Callback = std::function<void()>;
    using TweenPtr = std::shared_ptr<engine::Tween>;

    static TweenPtr DOMove(engine::Transform& trans, glm::vec3 endValue, float duration,
                           Callback onComplete = {});
    static TweenPtr DOLocalMove(engine::Transform& trans, glm::vec3 endValue, float duration,
                                Callback onComplete = {});
    static TweenPtr DOLocalMoveX(engine::Transform& trans, float endValue, float duration,
                                 Callback onComplete = {});
    static TweenPtr DOLocalMoveY(engine::Transform& trans, float endValue, float duration,
                                 Callback onComplete = {});
    static TweenPtr DOLocalMoveZ(engine::Transform& trans, float endValue, float duration,
                                 Callback onComplete = {});
    static TweenPtr DOScale(engine::Transform& trans, glm::vec3 endValue, float duration,
                            Callback onComplete = {});
    static TweenPtr DOScaleX(engine::Transform& trans, float endValue, float duration,
                             Callback onComplete = {});
    static TweenPtr DOScaleY(engine::Transform& trans, float endValue, float duration,
                             Callback onComplete = {});
    static TweenPtr DOScaleZ(engine::Transform& trans, float endValue, float duration,
                             Callback onComplete = {});
    // A float from `start` to `to`; every step hands the current value to `setter`.
    static TweenPtr To(float start, float to, float duration, std::function<void(float)> setter);
    // Nothing for a missing object. With `complete` false and `withCallbacks` true, first runs
    // the completion callback of every tween on `obj`; then kills them all, completing them
    // when `complete` is true. Returns how many were killed.
    static int Kill(engine::GameObject* obj, bool complete, bool withCallbacks);

  private:
    static TweenPtr Finish(TweenPtr tween, Callback onComplete);
};

}  // namespace dh
