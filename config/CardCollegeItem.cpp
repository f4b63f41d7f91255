/*
 * Fills a card-college cell from its template fields and registers both component types under the
 * names templates use.
 */
#include "config/CardCollegeItem.h"

#include "config/ObjectFieldRefs.h"

namespace dh {

bool CardCollegeItem::ReadFields(engine::Component& component, const nlohmann::json& fields,
                                 const engine::ReferenceResolver& resolve, std::string& error) {
    // The cast is unchecked; it holds because the registration below pairs this reader with
    // CardCollegeItem.
    auto& item = static_cast<CardCollegeItem&>(component);
    // A failure in "pos" skips "cardTable".
    return fieldrefs::ReadRefList(fields, "pos", resolve, item.pos, error) &&
           fieldrefs::ReadRef(fields, "cardTable", resolve, item.cardTable, error);
}

void RegisterConfigComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<CardCollegeTable>("CardCollegeTable");
    registry.Register<CardCollegeItem>("CardCollegeItem", &CardCollegeItem::ReadFields);
}

}  // namespace dh
