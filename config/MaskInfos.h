#pragma once
// One mask area: the masking object and its rectangle, the texture's part it shows and an
// offset of the rectangle. Filled from the template fields of the component holding it.
#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/net/Texture2D.h"

namespace dh {

struct MaskInfos {
    engine::Ref<engine::GameObject> MaskObject;
    engine::Ref<engine::GameObject> MaskRect;  // the object of the mask's rectangle transform
    glm::vec4 uvRect{0};
    glm::vec4 m_MaskRectOffset{0};
    std::shared_ptr<engine::Texture2D> m_MaskTex;  // set by code; templates carry no textures

    // {"MaskObject": path, "MaskRect": path, "uvRect": [x, y, w, h], "m_MaskRectOffset": [...]}
    // MaskRect's rectangle transform; null when the object is gone.
    engine::RectTransform* MaskRectTransform() const;

    static bool Read(const nlohmann::json& fields, const engine::ReferenceResolver& resolve,
                     MaskInfos& out, std::string& error);
};

}  // namespace dh
