/*
 * Reads the built-in bundle list without throwing, and accepts it whole or not at all.
 */
#include "content/BuildInBundleData.h"

#include <nlohmann/json.hpp>

namespace dh {

std::optional<BuildInBundleData> BuildInBundleData::Parse(std::string_view json) {
    // With exceptions turned off, malformed text yields a discarded value.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    BuildInBundleData data;
    auto names = doc.find("BuildInBundleNames");
    // A missing list is valid and means no built-in bundles; a list of the wrong type is refused.
    if (names == doc.end()) return data;
    if (!names->is_array()) return std::nullopt;
    for (const auto& n : *names) {
        if (!n.is_string()) return std::nullopt;
        data.BuildInBundleNames.push_back(n.get<std::string>());
    }
    return data;
}

}  // namespace dh
