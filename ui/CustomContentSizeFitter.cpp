/*
 * Fits one axis at a time to the text's preferred size, leaving the other side as it was.
 */
#include "ui/CustomContentSizeFitter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Text.h"

namespace dh {

void CustomContentSizeFitter::SetLayoutHorizontal() {
    Fit(0, minWidth, maxWidth);
}
void CustomContentSizeFitter::SetLayoutVertical() {
    Fit(1, minHeight, maxHeight);
}

void CustomContentSizeFitter::Fit(int axis, float min, float max) {
    auto* text = GetGameObject().GetComponent<engine::Text>();
    if (!text) return;
    auto& rect = engine::EnsureRectTransform(GetGameObject());
    // With both anchors on one point the size delta equals the size itself.
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    glm::vec2 size = rect.SizeDelta();
    // std::clamp needs its lower bound not above its upper one; if max is below min, min wins.
    size[axis] = std::clamp(text->PreferredSize()[axis], min, std::max(min, max));
    rect.SetSizeDelta(size);
}

}  // namespace dh
