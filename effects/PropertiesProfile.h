#pragma once
// One dissolve-style parameter set: noise and ramp textures, the noise tiling/offset, the edge
// width and colour and the main colour (no dissolve amount).
#include <glm/vec4.hpp>
#include <memory>

#include "engine/net/Texture2D.h"

namespace dh {

struct PropertiesProfile {
    std::shared_ptr<engine::Texture2D> m_NoiseTex;
    glm::vec4 m_NoiseTex_ST{1, 1, 0, 0};
    std::shared_ptr<engine::Texture2D> m_RampTex;
    float m_EdgeWidth = 0.4010939f;
    glm::vec4 m_EdgeColor{1, 1, 1, 1};
    glm::vec4 m_MainColor{1, 1, 1, 1};
};

}  // namespace dh
