#pragma once
// The card table. It has no file: it always loads empty, but keeps the card queries.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/CardInfo.h"
#include "config/ConfigReader.h"

namespace dh {

class CardsConfig : public ConfigReader<CardInfo> {
  public:
    CardsConfig() { initConfigPath(); }

    // True for the curse cards 1052, 1053 and 1054.
    static bool IsCurse(int32_t cardId) { return cardId >= 1052 && cardId <= 1054; }
    // The id of the first card (file order) with that name; 0 for an empty name or no match.
    // `isGold` is not used.
    int32_t GetCardIdByName(std::string_view name, bool isGold) const;

    // Lets the special-card map of the game-item table mark a card unlocked.
    CardInfo* FindCard(int32_t id) const;

    std::vector<CardInfo*> CardsMarkOne;
    std::vector<CardInfo*> CardsRecollect;
    std::vector<CardInfo*> CardsRecollectInit;
    std::vector<CardInfo*> CardsRecollectMightiness;
    std::map<int32_t, CardInfo*> CardsSlave;
    std::map<std::string, std::vector<std::string>> _cardTypeCache;

  protected:
    void initConfigPath() override { SetPath(""); }
    void parseCsv(TableRow) override {}
};

}  // namespace dh
