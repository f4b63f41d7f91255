#include "config/PropertiesProfile.h"

#include "engine/core/FieldReaders.h"

namespace dh {
namespace {

bool ReadColour(const nlohmann::json& data, const char* key, glm::vec4& out, std::string& error) {
    std::array<float, 4> rgba{out.r, out.g, out.b, out.a};
    if (!engine::fields::ReadFloats(data, key, rgba, error)) return false;
    out = {rgba[0], rgba[1], rgba[2], rgba[3]};
    return true;
}

}  // namespace

std::shared_ptr<PropertiesProfile> PropertiesProfile::FromJson(std::string name,
                                                               const nlohmann::json& data,
                                                               std::string& error) {
    if (!data.is_object()) {
        error = "profile " + name + " must be an object";
        return nullptr;
    }
    auto profile = std::make_shared<PropertiesProfile>(name);
    if (!engine::fields::ReadFloats(data, "m_NoiseTex_ST", profile->m_NoiseTex_ST, error) ||
        !engine::fields::ReadNumber(data, "m_EdgeWidth", profile->m_EdgeWidth, error) ||
        !ReadColour(data, "m_EdgeColor", profile->m_EdgeColor, error) ||
        !ReadColour(data, "m_MainColor", profile->m_MainColor, error)) {
        error = "profile " + name + ": " + error;
        return nullptr;
    }
    return profile;
}

}  // namespace dh
