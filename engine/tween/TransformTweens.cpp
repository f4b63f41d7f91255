/*
 * Builds tweens that read and write a transform's position or scale through a pair of lambdas.
 * Each function captures the owning object, asks the tween manager for a tween with that getter
 * and setter, and passes it through Bind before returning it. Whole-vector versions drive all
 * three components, while the axis versions drive one float.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace dh::engine {
namespace {

// Sets target and link in one place, then returns the original pointer so callers keep the typed
// tween.
template <class T>
std::shared_ptr<Tweener<T>> Bind(Transform& transform, std::shared_ptr<Tweener<T>> tween) {
    tween->SetTarget(&transform.GetGameObject()).SetLink(transform.GetGameObject());
    return tween;
}

// An out-of-range axis goes to the nearest valid one: -1 becomes 0 and 5 becomes 2. The lambdas
// index a vector with the result, so it has to stay within 0 to 2.
int SaneAxis(int axis) {
    return axis < 0 ? 0 : (axis > 2 ? 2 : axis);
}

}  // namespace

Vec3Tween DOMove(Transform& transform, glm::vec3 endValue, float duration) {
    // The lambdas hold this as a raw pointer that does not keep the object alive, so they depend
    // on the link made in Bind to stop the tween when the object is destroyed.
    GameObject* go = &transform.GetGameObject();
    return Bind(transform,
                TweenManager::Instance().To<glm::vec3>(
                    [go] { return go->GetTransform().Position(); },
                    [go](glm::vec3 v) { go->GetTransform().SetPosition(v); }, endValue, duration));
}

// Works in the parent's space, so the object still follows a moving parent, whereas DOMove drives
// the world position.
Vec3Tween DOLocalMove(Transform& transform, glm::vec3 endValue, float duration) {
    GameObject* go = &transform.GetGameObject();
    return Bind(transform, TweenManager::Instance().To<glm::vec3>(
                               [go] { return go->GetTransform().LocalPosition(); },
                               [go](glm::vec3 v) { go->GetTransform().SetLocalPosition(v); },
                               endValue, duration));
}

FloatTween DOLocalMoveAxis(Transform& transform, int axis, float endValue, float duration) {
    GameObject* go = &transform.GetGameObject();
    const int a = SaneAxis(axis);
    return Bind(transform, TweenManager::Instance().To<float>(
                               [go, a] { return go->GetTransform().LocalPosition()[a]; },
                               [go, a](float v) {
                                   // Reads the current position anew on each write and replaces
                                   // one component, so tweens on different axes can run together
                                   // without undoing each other.
                                   glm::vec3 p = go->GetTransform().LocalPosition();
                                   p[a] = v;
                                   go->GetTransform().SetLocalPosition(p);
                               },
                               endValue, duration));
}

Vec3Tween DOScale(Transform& transform, glm::vec3 endValue, float duration) {
    GameObject* go = &transform.GetGameObject();
    return Bind(transform, TweenManager::Instance().To<glm::vec3>(
                               [go] { return go->GetTransform().LocalScale(); },
                               [go](glm::vec3 v) { go->GetTransform().SetLocalScale(v); }, endValue,
                               duration));
}

FloatTween DOScaleAxis(Transform& transform, int axis, float endValue, float duration) {
    GameObject* go = &transform.GetGameObject();
    const int a = SaneAxis(axis);
    return Bind(transform, TweenManager::Instance().To<float>(
                               [go, a] { return go->GetTransform().LocalScale()[a]; },
                               [go, a](float v) {
                                   // The scale is read again here for the same reason: the other
                                   // two components keep whatever values they have now.
                                   glm::vec3 s = go->GetTransform().LocalScale();
                                   s[a] = v;
                                   go->GetTransform().SetLocalScale(s);
                               },
                               endValue, duration));
}

}  // namespace dh::engine
