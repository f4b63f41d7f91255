#pragma once
// One mask area of a view: the mask object, its rectangle, the outer texture coordinates of its
// sprite, an offset of the area and the sprite's texture.
#include <glm/vec4.hpp>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/net/Texture2D.h"

namespace dh {

struct MaskInfos {
    engine::Ref<engine::GameObject> MaskObject;
    engine::Ref<engine::GameObject> MaskRect;  // the object whose rectangle it is
    glm::vec4 uvRect{0};
    glm::vec4 m_MaskRectOffset{0};
    std::shared_ptr<engine::Texture2D> m_MaskTex;
};

}  // namespace dh
