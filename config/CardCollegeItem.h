#pragma once
// A card-college list cell: the places of its cards and the table that owns it. Template
// fields: {"pos": [path, ...], "cardTable": path to an object with a CardCollegeTable}.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/CardCollegeTable.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace dh {

class CardCollegeItem : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> pos;
    engine::Ref<CardCollegeTable> cardTable;

    static bool ReadFields(engine::Component& component, const nlohmann::json& fields,
                           const engine::ReferenceResolver& resolve, std::string& error);
};

// Makes CardCollegeItem and CardCollegeTable known to object templates.
void RegisterConfigComponents();

}  // namespace dh
