#pragma once
// A diagnostic component: a list of template addresses; Click() instantiates one of them.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace dh {

class GlobalSettings : public engine::Component {
  public:
    std::vector<std::string> list;

    // Instantiates the element at (whole seconds since start-up) mod count at (70, 60, 40),
    // asynchronously; logs "Instantiate from addresabe complete" when it succeeded.
    void Click();

    // Template fields: {"list": ["Assets/Game/A.prefab", ...]}.
    static bool ReadFields(engine::Component& component, const nlohmann::json& fields,
                           const engine::ReferenceResolver& resolve, std::string& error);
};

}  // namespace dh
