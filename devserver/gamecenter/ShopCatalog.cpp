/*
 * Joins two CSV tables into a map from shop entry id to offer, and answers lookups from it by
 * copy. Load() turns each shop row into goods, checking their ids against the item table. Both
 * files are read before the map is cleared, so an unreadable one leaves the earlier offers in
 * place.
 */
#include "devserver/gamecenter/ShopCatalog.h"

#include <fstream>
#include <sstream>

#include "config/GameItemConfig.h"
#include "config/PurchaseShopConfig.h"
#include "engine/core/Log.h"

namespace dh::devserver {
namespace {

constexpr int32_t kCandyItem = 1;
constexpr int32_t kCandyCurrency = 1;

bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

bool ShopCatalog::Load(const std::filesystem::path& configDir, std::string& error) {
    std::string shopText, itemText;
    if (!ReadText(configDir / "PurchaseShop.csv", shopText, error) ||
        !ReadText(configDir / "GameItem.csv", itemText, error))
        return false;
    PurchaseShopConfig shop;
    GameItemConfig items;
    shop.ParsePackagedText(std::move(shopText));
    shop.AfterParse();
    items.ParsePackagedText(std::move(itemText));
    offers_.clear();
    for (const PurchaseShopData* entry : shop.GetAllList()) {
        ShopOffer offer;
        int32_t amount = 0;
        const bool forCandy = entry->GetPrice(amount) == kCandyCurrency;
        if (forCandy) offer.candyPrice = shop.GetCandyPrice(*entry);
        if (!forCandy && entry->CandyNum > 0)
            offer.goods.push_back({kCandyItem, entry->CandyNum, 0});
        // Givings pairs with GameItem_ID by index only when both lists are equally long: ids {7,
        // 8} with {3, 0} give 3 and 1, but with {3} they give 1 each.
        const bool counted = entry->Givings.size() == entry->GameItem_ID.size();
        for (size_t i = 0; i < entry->GameItem_ID.size(); ++i) {
            const int32_t id = entry->GameItem_ID[i];
            // Candy comes from CandyNum alone; taking it here too would count it twice in a
            // real-money entry that lists it.
            if (id == kCandyItem) continue;
            if (!items.allConfigs().Find(id)) {
                engine::Log::Warning("game center: shop entry " + std::to_string(entry->Id) +
                                     " gives unknown item " + std::to_string(id));
                continue;
            }
            offer.goods.push_back(
                {id, counted && entry->Givings[i] > 0 ? entry->Givings[i] : 1, 0});
        }
        // Should an id come up twice, the later entry replaces the earlier. An entry whose goods
        // were all dropped still becomes an offer.
        offers_[entry->Id] = std::move(offer);
    }
    return true;
}

std::optional<ShopOffer> ShopCatalog::Find(int32_t shopId) const {
    auto it = offers_.find(shopId);
    if (it == offers_.end()) return std::nullopt;
    return it->second;
}

}  // namespace dh::devserver
