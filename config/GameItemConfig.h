#pragma once
// The game-item table, with the special-card map of the items that list cards to unlock.
#include <string_view>
#include <vector>

#include "config/ConfigReader.h"
#include "config/OrderedMap.h"

namespace dh {

// Text and list cells view the table's text and list storage (see ConfigReader).
struct GameItemData {
    int32_t Id = 0;
    std::string_view Desc;
    CellList<std::string_view> ItemId;
    int32_t ItemType = 0;
    std::string_view Icon;
    std::string_view RewardIcon;
    int32_t gameType = 0;
    int32_t isPvp = 0;
};

class GameItemConfig : public ConfigReader<GameItemData> {
  public:
    using SpecialCardMap = OrderedMap<int32_t, std::vector<int32_t>>;

    GameItemConfig() { initConfigPath(); }

    // Special game-item id -> the card ids it lists, in file order.
    const SpecialCardMap& SpecialCardIdDic() const { return dic; }
    const SpecialCardMap& GetSpecialCardList() const { return dic; }
    // The item's ItemId pieces that are integers, in order; empty for an unknown item.
    std::vector<int32_t> GetIntItemIdList(int32_t gameItemId) const;
    // The first special game item whose list holds the card.
    bool TryGetSpecialGameItemIdByItemId(int32_t cardId, int32_t& gameItemId) const;

  protected:
    void initConfigPath() override { SetPath("/Config/GameItem.csv"); }
    void parseCsv(TableRow items) override;
    void ClearRecords() override {
        dic.clear();
        ConfigReader::ClearRecords();
    }

  private:
    void InitSpecialCard(int32_t id);

    const Column id_ = DeclareColumn("ID");
    const Column desc_ = DeclareColumn("Desc");
    const Column itemId_ = DeclareColumn("ItemId");
    const Column itemType_ = DeclareColumn("ItemType");
    const Column icon_ = DeclareColumn("Icon");
    const Column rewardIcon_ = DeclareColumn("RewardIcon");
    const Column gameType_ = DeclareColumn("gameType");
    const Column isPvp_ = DeclareColumn("IsPvp");

    SpecialCardMap dic;
};

}  // namespace dh
