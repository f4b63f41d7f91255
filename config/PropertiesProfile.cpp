/*
 * Builds a profile by laying the JSON fields over the class defaults; the caller gets a finished
 * profile or null, never a half-read one.
 */
#include "config/PropertiesProfile.h"

#include "engine/core/FieldReaders.h"

namespace dh {
std::shared_ptr<PropertiesProfile> PropertiesProfile::FromJson(std::string name,
                                                               const nlohmann::json& data,
                                                               std::string& error) {
    if (!data.is_object()) {
        error = "profile " + name + " must be an object";
        return nullptr;
    }
    auto profile = std::make_shared<PropertiesProfile>(name);
    // The chain stops at the first reader that fails, so error still holds that reader's text when
    // the profile name is put in front.
    if (!engine::fields::ReadVec4(data, "m_NoiseTex_ST", profile->m_NoiseTex_ST, error) ||
        !engine::fields::ReadNumber(data, "m_EdgeWidth", profile->m_EdgeWidth, error) ||
        !engine::fields::ReadVec4(data, "m_EdgeColor", profile->m_EdgeColor, error) ||
        !engine::fields::ReadVec4(data, "m_MainColor", profile->m_MainColor, error)) {
        error = "profile " + name + ": " + error;
        return nullptr;
    }
    return profile;
}

}  // namespace dh
