#pragma once
// The shop entries: what an entry gives, its prices, icons, shelf and platform, and the queries
// of the purchase flow and dialogs. Prices are pairs: currency code (0 real money in hundredths,
// 1 candy), then amount.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/ConfigReader.h"

namespace dh {

// Text and list cells view the table's text and list storage (see ConfigReader).
struct PurchaseShopData {
    int32_t Id = 0;
    std::string_view Name;
    CellList<std::string_view> Exchange;
    CellList<int32_t> GameItem_ID;
    CellList<int32_t> Givings;
    int32_t OwnerType = 0;
    CellList<int32_t> NewPrice;
    CellList<int32_t> PercentagePrice;  // column PCPriceShow: the list price pair
    int32_t CandyReward = 0;
    int32_t CandyNum = 0;
    std::string_view ItemDesc;
    std::string_view ShopIcon;
    std::string_view DetIcon;
    std::string_view RewardTips;
    std::string_view RewardIcon;
    std::string_view ProductId;
    int32_t IsIgnore = 0;
    CellList<int32_t> TagId;
    int32_t ShelfType = 0;
    int32_t ShelfIndex = 0;
    int32_t PreRecommend = 0;
    int32_t discountRecommend = 0;  // column OnSalePreRecommend
    int32_t isNew = 0;
    int32_t PvPType = 0;
    int32_t BothSell = 0;

    // The current pair (NewPrice when it is a pair, else the list price): currency returned,
    // amount in `price`. A missing element reads as 0.
    int32_t GetPrice(int32_t& price) const;
    bool HasNewPrice() const { return NewPrice.size() == 2; }
    int32_t GetOriginPrice(int32_t& price) const;
    // New amount / list amount (single precision) with a new price, else 1 (also 1 when the
    // list amount is 0).
    float GetDiscount() const;
};

class PurchaseShopConfig : public ConfigReader<PurchaseShopData> {
  public:
    using Filter = std::function<bool(const PurchaseShopData&)>;

    PurchaseShopConfig() { initConfigPath(); }

    // Whether the game runs as the desktop build; phone when not set. Asked when the game-item
    // map is built. One query for the process (the composition root hands it in); null unsets.
    static void SetIsDesktopBuild(std::function<bool()> query);
    // The player's language, e.g. "zh-cn"; empty when not set. Asked at every price text, so a
    // changed language shows at once. One query for the process; null unsets.
    static void SetLanguage(std::function<std::string()> query);

    // Builds gameId2PurchaseId once.
    void AfterParse() override;

    const std::vector<PurchaseShopData*>& GetAllList() const;
    // The entries for which `filter` is false (all of them without a filter).
    std::vector<PurchaseShopData*> GetShopDataWithFilter(const Filter& filter) const;
    PurchaseShopData* GetDataByExchange(std::string_view exchange) const;
    PurchaseShopData* GetDataByGameItemId(int32_t gameItemId) const;
    int32_t GetPurchaseIdByGameId(int32_t gameId) const;
    static bool IsFilterItem(const PurchaseShopData& data);
    static bool IsCheckTag(const PurchaseShopData& data);
    int32_t GetCandyPrice(const PurchaseShopData& data) const;
    int32_t GetOriginalPrice(const PurchaseShopData& data) const;
    float GetDiscount(const PurchaseShopData& data) const;
    int32_t GetNumWithAllCandyItem() const;
    std::string GetShowPrice(const PurchaseShopData& data) const;
    std::vector<std::string> GetPurchases() const;
    static int32_t GetCandyNum(const PurchaseShopData& shopData) { return shopData.CandyNum; }
    PurchaseShopData* GetMonthDiscount() const;
    PurchaseShopData* GetCheaperItem(const PurchaseShopData& data) const;
    PurchaseShopData* GetCfgByProductId(std::string_view ProductId) const;
    bool IsOnlyContainPvPShop(int32_t id) const;
    // Display names of game items; their text source is not part of this system, so these
    // give an empty list and empty text.
    std::vector<std::string> GetContents(const std::vector<int32_t>& gameIds) const;
    std::string GetContent(const PurchaseShopData& data, std::string_view split) const;

    const std::optional<std::unordered_map<int32_t, int32_t>>& gameId2PurchaseId() const {
        return gameId2PurchaseId_;
    }

  protected:
    void initConfigPath() override { SetPath("/Config/PurchaseShop.csv"); }
    void parseCsv(TableRow items) override;
    void ClearRecords() override;

  private:
    PurchaseShopData* Entry(int32_t id) const;

    const Column id_ = DeclareColumn("Id");
    const Column name_ = DeclareColumn("Name");
    const Column exchange_ = DeclareColumn("Exchange");
    const Column gameItemId_ = DeclareColumn("GameItem_ID");
    const Column givings_ = DeclareColumn("Givings");
    const Column ownerType_ = DeclareColumn("OwnerType");
    const Column newPrice_ = DeclareColumn("NewPrice");
    const Column listPrice_ = DeclareColumn("PCPriceShow");
    const Column candyReward_ = DeclareColumn("CandyReward");
    const Column candyNum_ = DeclareColumn("CandyNum");
    const Column itemDesc_ = DeclareColumn("ItemDesc");
    const Column shopIcon_ = DeclareColumn("ShopIcon");
    const Column detIcon_ = DeclareColumn("DetIcon");
    const Column rewardTips_ = DeclareColumn("RewardTips");
    const Column rewardIcon_ = DeclareColumn("RewardIcon");
    const Column productId_ = DeclareColumn("ProductId");
    const Column isIgnore_ = DeclareColumn("IsIgnore");
    const Column tagId_ = DeclareColumn("TagId");
    const Column shelfType_ = DeclareColumn("ShelfType");
    const Column shelfIndex_ = DeclareColumn("ShelfIndex");
    const Column preRecommend_ = DeclareColumn("PreRecommend");
    const Column onSalePreRecommend_ = DeclareColumn("OnSalePreRecommend");
    const Column isNew_ = DeclareColumn("isNew");
    const Column pvpType_ = DeclareColumn("PvPType");
    const Column bothSell_ = DeclareColumn("BothSell");

    std::optional<std::unordered_map<int32_t, int32_t>> gameId2PurchaseId_;
    mutable std::vector<PurchaseShopData*> purchaseItems;
};

}  // namespace dh
