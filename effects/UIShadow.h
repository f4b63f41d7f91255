#pragma once
// The UI shadow effect: when a graphic's geometry is rebuilt, copies of its vertices offset by
// effectDistance are drawn beneath it in effectColor (alpha times the graphic's own alpha with
// useGraphicAlpha). Works on the triangle vertex list of the graphic, only while active.
#include <glm/gtc/type_precision.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "ui/UIMesh.h"

namespace dh {

class UIShadow : public engine::Component {
  public:
    glm::vec4 effectColor{0, 0, 0, 0.5f};
    glm::vec2 effectDistance{1, -1};
    bool useGraphicAlpha = true;

    // Rewrites `vertices` (three per triangle) with the effect; nothing while inactive.
    virtual void ModifyMesh(std::vector<UIVertex>& vertices) const;

    // The effect colour as 8-bit channels (clamped to 0..1, times 255, halves to even).
    glm::u8vec4 EffectColor32() const;

  protected:
    // Puts offset copies of vertices [start, end) in `color` in place of them and appends the
    // originals after the list, so the copies draw beneath.
    void ApplyShadow(std::vector<UIVertex>& vertices, glm::u8vec4 color, size_t start, size_t end,
                     float x, float y) const;
};

}  // namespace dh
