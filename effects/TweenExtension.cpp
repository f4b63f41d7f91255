/*
 * Wraps the tween engine's transform tweens so that each takes an optional completion callback.
 * The move and scale methods build the engine's tween and pass it through Finish(), which attaches
 * the callback in a form that can run once at most. Kill() relies on this: it may run the same
 * callback by hand before the tween is removed. To() stands apart, with a setter in place of an
 * object and no completion callback.
 */
#include "effects/TweenExtension.h"

#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"

namespace dh {

// With no callback the tween goes back untouched, so its completion handler is not set. Otherwise
// the callback moves into a slot that copies of the handler share.
TweenExtension::TweenPtr TweenExtension::Finish(TweenPtr tween, Callback onComplete) {
    if (!onComplete) return tween;
    // Shared, so a copy run by Kill(obj, false, true) counts as the one run.
    auto held = std::make_shared<Callback>(std::move(onComplete));
    tween->OnComplete([held] {
        // The slot is emptied before the call, so a callback that itself calls Kill() on the same
        // object finds nothing left to run and cannot recurse. A moved-from std::function has an
        // unspecified value, hence the explicit null.
        Callback once = std::move(*held);
        *held = nullptr;
        if (once) once();
    });
    return tween;
}

TweenExtension::TweenPtr TweenExtension::DOMove(engine::Transform& trans, glm::vec3 endValue,
                                                float duration, Callback onComplete) {
    return Finish(engine::DOMove(trans, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::DOLocalMove(engine::Transform& trans, glm::vec3 endValue,
                                                     float duration, Callback onComplete) {
    return Finish(engine::DOLocalMove(trans, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::DOLocalMoveX(engine::Transform& trans, float endValue,
                                                      float duration, Callback onComplete) {
    // The axis index is 0 for x, 1 for y and 2 for z, here and in the scale tweens.
    return Finish(engine::DOLocalMoveAxis(trans, 0, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::DOLocalMoveY(engine::Transform& trans, float endValue,
                                                      float duration, Callback onComplete) {
    return Finish(engine::DOLocalMoveAxis(trans, 1, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::DOLocalMoveZ(engine::Transform& trans, float endValue,
                                                      float duration, Callback onComplete) {
    return Finish(engine::DOLocalMoveAxis(trans, 2, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::DOScale(engine::Transform& trans, glm::vec3 endValue,
                                                 float duration, Callback onComplete) {
    return Finish(engine::DOScale(trans, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::DOScaleX(engine::Transform& trans, float endValue,
                                                  float duration, Callback onComplete) {
    return Finish(engine::DOScaleAxis(trans, 0, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::DOScaleY(engine::Transform& trans, float endValue,
                                                  float duration, Callback onComplete) {
    return Finish(engine::DOScaleAxis(trans, 1, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::DOScaleZ(engine::Transform& trans, float endValue,
                                                  float duration, Callback onComplete) {
    return Finish(engine::DOScaleAxis(trans, 2, endValue, duration), std::move(onComplete));
}

TweenExtension::TweenPtr TweenExtension::To(float start, float to, float duration,
                                            std::function<void(float)> setter) {
    // Calling an empty std::function throws std::bad_function_call, so a missing setter becomes
    // one that does nothing.
    if (!setter) setter = [](float) {};
    // The getter answers with its own copy of `start`, so the caller's variable need not outlive
    // this call.
    return engine::TweenManager::Instance().To<float>([start] { return start; }, std::move(setter),
                                                      to, duration);
}

int TweenExtension::Kill(engine::GameObject* obj, bool complete, bool withCallbacks) {
    if (!obj) return 0;
    engine::TweenManager& tweens = engine::TweenManager::Instance();
    // Callbacks are run by hand just for a kill without completion. With `complete` true,
    // `withCallbacks` has no effect here and completing is left to the manager's Kill().
    if (!complete && withCallbacks)
        for (const auto& tween : tweens.TweensOfTarget(obj))
            if (const auto& cb = tween->CompleteCallback()) {
                auto run = cb;  // the callback may kill or replace tweens
                run();
            }
    return tweens.Kill(obj, complete);
}

}  // namespace dh
