#pragma once
// One dissolve-style material profile: noise and ramp textures, the noise's scale and offset,
// edge width and colour, main colour. An asset of its own, read from its JSON document.
#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/ContentAssets.h"
#include "engine/net/Texture2D.h"

namespace dh {

class PropertiesProfile : public engine::Asset {
  public:
    explicit PropertiesProfile(std::string name = "PropertiesProfile")
        : engine::Asset(std::move(name)) {}
    std::string_view TypeName() const override { return "PropertiesProfile"; }

    // {"m_NoiseTex_ST": [4 numbers], "m_EdgeWidth": n, "m_EdgeColor": [r, g, b, a],
    //  "m_MainColor": [r, g, b, a]}, each optional; null with `error` set when malformed.
    static std::shared_ptr<PropertiesProfile> FromJson(std::string name, const nlohmann::json& data,
                                                       std::string& error);

    std::shared_ptr<engine::Texture2D> m_NoiseTex;  // textures are set by code
    glm::vec4 m_NoiseTex_ST{1, 1, 0, 0};
    std::shared_ptr<engine::Texture2D> m_RampTex;
    float m_EdgeWidth = 0.4010939f;
    glm::vec4 m_EdgeColor{1, 1, 1, 1};
    glm::vec4 m_MainColor{1, 1, 1, 1};
};

}  // namespace dh
