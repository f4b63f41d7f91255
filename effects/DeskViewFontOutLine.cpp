/*
 * Builds the shadow and outline by repeated ApplyShadow calls, each of which adds a copy of the
 * vertex range it is given.
 */
#include "effects/DeskViewFontOutLine.h"

namespace dh {

void DeskViewFontOutLine::ModifyMesh(std::vector<UIVertex>& vertices) const {
    if (!IsActiveAndEnabled()) return;
    const glm::u8vec4 color = EffectColor32();
    const glm::vec2 outline = m_EffectDistance_outline;
    vertices.reserve(vertices.size() * 15);
    const size_t original = vertices.size();
    ApplyShadow(vertices, color, 0, vertices.size(), m_EffectDistance_2.x, 0);
    // The range is what the first call added, so n vertices have become 3n after this step.
    ApplyShadow(vertices, color, original, vertices.size(), 0, m_EffectDistance_2.y);
    const size_t afterSecond = vertices.size();
    // Takes the text and its shadow together, 3n vertices, and each later call takes the 3n added
    // by the one before. The count goes 3n, 6n, 9n, 12n, 15n: 6 vertices end as 90.
    ApplyShadow(vertices, color, 0, vertices.size(), outline.x, outline.y);
    const size_t afterThird = vertices.size();
    ApplyShadow(vertices, color, afterSecond, vertices.size(), outline.x, -outline.y);
    const size_t afterFourth = vertices.size();
    ApplyShadow(vertices, color, afterThird, vertices.size(), -outline.x, outline.y);
    ApplyShadow(vertices, color, afterFourth, vertices.size(), -outline.x, -outline.y);
}

}  // namespace dh
