#pragma once
// A set of effect profiles.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/PropertiesProfile.h"

namespace dh {

struct Profiles2 {
    std::vector<std::shared_ptr<PropertiesProfile>> m_Profiles;

    // {"m_Profiles": [profile, ...]} (profiles as PropertiesProfile::FromJson reads them,
    // named "<index>"); `out` is left alone when anything is malformed.
    static bool Read(const nlohmann::json& fields, Profiles2& out, std::string& error);
};

}  // namespace dh
