/*
 * Answers lookups over the integer-keyed card map, by a linear scan for a name or directly by id,
 * without logging misses.
 */
#include "config/CardsConfig.h"

namespace dh {

int32_t CardsConfig::GetCardIdByName(std::string_view name, bool /*isGold*/) const {
    if (name.empty()) return 0;
    for (const auto& [id, card] : configs)
        if (card->name == name) return card->id;
    return 0;
}

CardInfo* CardsConfig::FindCard(int32_t id) const {
    const auto* found = configs.Find(id);
    return found ? found->get() : nullptr;
}

}  // namespace dh
