#pragma once
// Coordinate helpers between the screen (pixels, origin bottom-left) and UI rectangles, and
// switches for the layers a camera draws.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/RectTransform.h"

namespace dh {

class UIUtilExt {
  public:
    // The pointer position in the rectangle's local coordinates (z = 0); (0, 0) without one.
    static glm::vec3 MouseToLocalPos(const engine::RectTransform* rectTrans);
    static glm::vec3 ScreenPosToLocalPos(const engine::RectTransform* rectTrans,
                                         glm::vec2 screenPos);
    // Whether the screen point (x, y of `pos`) lies in the rectangle.
    static bool RectangleContainsScreenPoint(const engine::RectTransform* rectTrans, glm::vec3 pos);
    // Sets / clears the culling-mask bit of `layer` (modulo 32); nothing without a camera.
    static void AddCameraCullingMask(engine::Camera* camaer, int32_t layer);
    static void ReduceCameraCullingMask(engine::Camera* camaer, int32_t layer);
};

}  // namespace dh
