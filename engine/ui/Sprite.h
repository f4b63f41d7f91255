#pragma once
// A region of a texture drawn by images; a border (pixels: left, bottom, right, top) marks the
// edges that keep their size when a sliced image stretches.
#include <glm/vec4.hpp>
#include <memory>

#include "engine/core/RectTransform.h"
#include "engine/net/Texture2D.h"

namespace dh::engine {

struct Sprite {
    std::shared_ptr<Texture2D> texture;
    Rect rect;            // in texture pixels, origin bottom-left
    glm::vec4 border{0};  // left, bottom, right, top

    // The whole texture, with an optional border.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture,
                                          glm::vec4 border = glm::vec4(0));
};

}  // namespace dh::engine
