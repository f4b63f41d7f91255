#pragma once
// Switches an image's and a text's colour between authored colours by index.
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace dh {

class MultiColor : public engine::Component {
  public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    std::vector<glm::vec4> colors;
    int32_t colorIndex = 0;

    // An index outside a non-empty list becomes 0; the colour goes to the image and the text.
    void SetColorIndex(int32_t index);

  protected:
    void Start() override { SetColorIndex(colorIndex); }
};

}  // namespace dh
