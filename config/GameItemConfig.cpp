#include "config/GameItemConfig.h"

#include "config/CardsConfig.h"
#include "config/ConfigManager.h"
#include "core/CommonUtils.h"

namespace dh {

void GameItemConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->Id = ParseInt(Field(items, "ID"));
    data->Desc = Field(items, "Desc");
    data->ItemId = GetStrings(Field(items, "ItemId"), ',');
    data->ItemType = ParseInt(Field(items, "ItemType"));
    data->Icon = Field(items, "Icon");
    data->RewardIcon = Field(items, "RewardIcon");
    data->gameType = ParseInt(Field(items, "gameType"));
    data->isPvp = ParseInt(Field(items, "IsPvp"));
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
    for (const std::string& piece : (*found)->ItemId) {
        int32_t v = 0;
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
    gameItemId = 0;
    return false;
}

}  // namespace dh
