/*
 * Builds the shadow inside the graphic's own vertex list: each vertex in the range is appended
 * unchanged at the end, and its old slot is overwritten with a shifted, recoloured copy.
 */
#include "effects/UIShadow.h"

#include <algorithm>
#include <cmath>

namespace dh {

glm::u8vec4 UIShadow::EffectColor32() const {
    glm::u8vec4 out;
    for (int i = 0; i < 4; ++i) {
        const float c = std::clamp(effectColor[i], 0.0f, 1.0f);  // NaN stays NaN: treated as 0
        // A channel of 0.5 gives 127.5, which becomes 128 in the default rounding mode.
        out[i] = static_cast<uint8_t>(std::isnan(c) ? 0 : std::nearbyint(c * 255));
    }
    return out;
}

void UIShadow::ApplyShadow(std::vector<UIVertex>& vertices, glm::u8vec4 color, size_t start,
                           size_t end, float x, float y) const {
    end = std::min(end, vertices.size());
    vertices.reserve(vertices.size() + (end > start ? end - start : 0));
    // `end` was fixed before the list grows, so the appended originals are not visited.
    for (size_t i = start; i < end; ++i) {
        UIVertex copy = vertices[i];
        vertices.push_back(copy);
        copy.position += glm::vec2(x, y);
        glm::u8vec4 c = color;
        // Slot i still holds the original here: alpha 128 under a colour alpha of 128 gives 128 *
        // 128 / 255 = 64.
        if (useGraphicAlpha)
            c.a = static_cast<uint8_t>(static_cast<unsigned>(c.a) * vertices[i].color.a / 255);
        copy.color = c;
        vertices[i] = copy;
    }
}

void UIShadow::ModifyMesh(std::vector<UIVertex>& vertices) const {
    if (!IsActiveAndEnabled()) return;
    ApplyShadow(vertices, EffectColor32(), 0, vertices.size(), effectDistance.x, effectDistance.y);
}

}  // namespace dh
