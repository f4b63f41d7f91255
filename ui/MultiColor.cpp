/*
 * Applies one colour from the list to whichever of the two targets is set.
 */
#include "ui/MultiColor.h"

namespace dh {

void MultiColor::SetColorIndex(int32_t index) {
    // With no colours, colorIndex keeps its value too.
    if (colors.empty()) return;
    if (index < 0 || index >= static_cast<int32_t>(colors.size())) index = 0;
    colorIndex = index;
    const glm::vec4 color = colors[static_cast<size_t>(index)];
    if (auto* i = image.Get()) i->SetColor(color);
    if (auto* t = text.Get()) t->SetColor(color);
}

}  // namespace dh
