/*
 * Converts screen points into a rectangle's local space and edits single bits of a camera's
 * culling mask. The mouse and containment helpers both go through ScreenPosToLocalPos, so they
 * share one conversion.
 */
#include "ui/UIUtilExt.h"

#include "engine/ui/Input.h"

namespace dh {
namespace {

uint32_t LayerBit(int32_t layer) {
    // Keeps the shift count in 0 to 31, where it is defined: layer 33 gives bit 1, layer -1 gives
    // bit 31.
    return 1u << (static_cast<uint32_t>(layer) & 31u);
}

}  // namespace

glm::vec3 UIUtilExt::MouseToLocalPos(const engine::RectTransform* rectTrans) {
    return ScreenPosToLocalPos(rectTrans, engine::Input::MousePosition());
}

glm::vec3 UIUtilExt::ScreenPosToLocalPos(const engine::RectTransform* rectTrans,
                                         glm::vec2 screenPos) {
    if (!rectTrans) return glm::vec3(0);
    const glm::vec3 local = rectTrans->InverseTransformPoint({screenPos, 0});
    return {local.x, local.y, 0};
}

bool UIUtilExt::RectangleContainsScreenPoint(const engine::RectTransform* rectTrans,
                                             glm::vec3 pos) {
    if (!rectTrans) return false;
    // Both sides are in local space here, so the rectangle's position and scale need no separate
    // handling.
    return rectTrans->GetRect().Contains(glm::vec2(ScreenPosToLocalPos(rectTrans, pos)));
}

void UIUtilExt::AddCameraCullingMask(engine::Camera* camaer, int32_t layer) {
    if (camaer) camaer->SetCullingMask(camaer->CullingMask() | LayerBit(layer));
}

void UIUtilExt::ReduceCameraCullingMask(engine::Camera* camaer, int32_t layer) {
    if (camaer) camaer->SetCullingMask(camaer->CullingMask() & ~LayerBit(layer));
}

}  // namespace dh
