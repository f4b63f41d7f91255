/*
 * Turns a JSON list into shared profiles, collecting them in a local vector and handing it over
 * only after the last one has parsed.
 */
#include "config/Profiles2.h"

namespace dh {

bool Profiles2::Read(const nlohmann::json& fields, Profiles2& out, std::string& error) {
    if (!fields.is_object()) {
        error = "profiles must be an object";
        return false;
    }
    // A missing list counts as success and keeps the profiles already in out, whereas an empty
    // list replaces them with none.
    if (!fields.contains("m_Profiles")) return true;
    const nlohmann::json& list = fields["m_Profiles"];
    if (!list.is_array()) {
        error = "m_Profiles must be a list";
        return false;
    }
    std::vector<std::shared_ptr<PropertiesProfile>> profiles;
    for (size_t i = 0; i < list.size(); ++i) {
        auto profile = PropertiesProfile::FromJson(std::to_string(i), list[i], error);
        if (!profile) return false;
        profiles.push_back(std::move(profile));
    }
    out.m_Profiles = std::move(profiles);
    return true;
}

}  // namespace dh
