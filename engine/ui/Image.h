#pragma once
// A UI image; a filled image shows the part `FillAmount` (0..1) of itself, as a progress bar.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace dh::engine {

class Image : public Component {
public:
    float FillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 color) { color_ = color; }

private:
    float fillAmount_ = 1.0f;
    glm::vec4 color_{1.0f};
};

}  // namespace dh::engine
