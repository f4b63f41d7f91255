#pragma once
// Tweens of a transform's position and scale. Each targets the transform's object (kills by
// target find it there) and is linked to it, so it stops when the object is destroyed. The
// transform is looked up every frame: an object may swap in a rectangle transform meanwhile.
#include <glm/vec3.hpp>
#include <memory>

#include "engine/tween/Tweener.h"

namespace dh::engine {

class Transform;

using Vec3Tween = std::shared_ptr<Tweener<glm::vec3>>;
using FloatTween = std::shared_ptr<Tweener<float>>;

Vec3Tween DOMove(Transform& transform, glm::vec3 endValue, float duration);
Vec3Tween DOLocalMove(Transform& transform, glm::vec3 endValue, float duration);
// axis: 0 x, 1 y, 2 z.
FloatTween DOLocalMoveAxis(Transform& transform, int axis, float endValue, float duration);
Vec3Tween DOScale(Transform& transform, glm::vec3 endValue, float duration);
FloatTween DOScaleAxis(Transform& transform, int axis, float endValue, float duration);

}  // namespace dh::engine
