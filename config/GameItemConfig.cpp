/*
 * Turns rows of the game-item table into records, and for two particular item ids also unlocks the
 * listed cards and remembers the list. The record has to be added before InitSpecialCard runs,
 * because that method reads the card ids back from configs through GetIntItemIdList. The
 * remembered lists then answer the reverse lookup, from a card to its item.
 */
#include "config/GameItemConfig.h"

#include "config/CardsConfig.h"
#include "config/ConfigManager.h"
#include "core/CommonUtils.h"

namespace dh {

void GameItemConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->Id = ParseInt(Cell(items, id_));
    data->Desc = Cell(items, desc_);
    data->ItemId = TextList(Cell(items, itemId_), ',');
    data->ItemType = ParseInt(Cell(items, itemType_));
    data->Icon = Cell(items, icon_);
    data->RewardIcon = Cell(items, rewardIcon_);
    data->gameType = ParseInt(Cell(items, gameType_));
    data->isPvp = ParseInt(Cell(items, isPvp_));
    // Copied out first, since data has been moved from by the time InitSpecialCard needs the id.
    const int32_t id = data->Id;
    if (AddConfig(id, std::move(data))) InitSpecialCard(id);
}

void GameItemConfig::InitSpecialCard(int32_t id) {
    if (id != CommonUtils::CardDescSpecialGameItemId1 &&
        id != CommonUtils::CardDescSpecialGameItemId2)
        return;
    std::vector<int32_t> cards = GetIntItemIdList(id);
    if (CardsConfig* cardsConfig = ConfigManager::Instance().GetConfig<CardsConfig>()) {
        for (int32_t cardId : cards)
            if (CardInfo* card = cardsConfig->FindCard(cardId)) card->isUnlock = 1;
    }
    dic.Add(id, std::move(cards));
}

std::vector<int32_t> GameItemConfig::GetIntItemIdList(int32_t gameItemId) const {
    std::vector<int32_t> list;
    const auto* found = configs.Find(gameItemId);
    if (!found) return list;
    for (std::string_view piece : (*found)->ItemId) {
        int32_t v = 0;
        // Pieces that do not parse are dropped, so "101,x,103" gives 101 and 103.
        if (TryParseInt(piece, v)) list.push_back(v);
    }
    return list;
}

bool GameItemConfig::TryGetSpecialGameItemIdByItemId(int32_t cardId, int32_t& gameItemId) const {
    for (const auto& [itemId, cards] : dic) {
        for (int32_t c : cards) {
            if (c == cardId) {
                gameItemId = itemId;
                return true;
            }
        }
    }
    // A miss overwrites the caller's value with 0.
    gameItemId = 0;
    return false;
}

}  // namespace dh
