#pragma once
// An outlined, shadowed text: a drop shadow drawn in two steps (sideways, then down), then an
// outline of four diagonal copies, all in the effect colour beneath the text. A text of n
// vertices ends with 15n.
#include <glm/vec2.hpp>

#include "effects/UIShadow.h"

namespace dh {

class DeskViewFontOutLine : public UIShadow {
  public:
    glm::vec2 m_EffectDistance_outline{1.57f, -1};
    glm::vec2 m_EffectDistance_2{0, -3.81f};

    void ModifyMesh(std::vector<UIVertex>& vertices) const override;
};

}  // namespace dh
