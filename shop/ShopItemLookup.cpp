/*
 * Resolves ids against the item and shop tables, which are fetched from ConfigManager on each
 * call; a missing table gives null or an empty list. ShopDataOfItem chains the others: item row,
 * then the number in its first ItemId, then the shop entry. The rows returned stay owned by the
 * tables.
 */
#include "shop/ShopItemLookup.h"

#include <charconv>
#include <string>

#include "config/ConfigManager.h"
#include "core/LogUtility.h"

namespace dh {

PurchaseShopConfig* ShopItemLookup::ShopTable() {
    return ConfigManager::Instance().GetConfig<PurchaseShopConfig>();
}

GameItemData* ShopItemLookup::ItemRow(int32_t gameItemId) {
    auto* items = ConfigManager::Instance().GetConfig<GameItemConfig>();
    const auto* row = items ? items->allConfigs().Find(gameItemId) : nullptr;
    return row ? row->get() : nullptr;
}

PurchaseShopData* ShopItemLookup::ShopEntry(int32_t shopId) {
    PurchaseShopConfig* shop = ShopTable();
    const auto* entry = shop ? shop->allConfigs().Find(shopId) : nullptr;
    return entry ? entry->get() : nullptr;
}

PurchaseShopData* ShopItemLookup::ShopDataOfItem(int32_t gameItemId) {
    const GameItemData* row = ItemRow(gameItemId);
    if (!row || row->ItemId.empty()) {
        LogUtility::LogError("购买失败！无该道具！GameItemId:", gameItemId);
        return nullptr;
    }
    // Parsed as 64 bits and then range-checked: a bare cast to int32_t would turn the text
    // 4294967297 into shop id 1.
    int64_t shopId = 0;
    if (!ParseInteger(row->ItemId.front(), shopId) || shopId < INT32_MIN || shopId > INT32_MAX) {
        LogUtility::LogError("购买失败！道具表配置有误！GameItemId:", gameItemId);
        return nullptr;
    }
    PurchaseShopData* entry = ShopEntry(static_cast<int32_t>(shopId));
    if (!entry) LogUtility::LogError("购买失败！无该商品！PurchaseShopId:", shopId);
    return entry;
}

std::vector<PurchaseShopData*> ShopItemLookup::CandyPacks() {
    std::vector<PurchaseShopData*> packs;
    if (PurchaseShopConfig* shop = ShopTable())
        for (PurchaseShopData* entry : shop->GetAllList())
            if (entry->OwnerType == CandyPackOwnerType && entry->IsIgnore == 0)
                packs.push_back(entry);
    return packs;
}

bool ShopItemLookup::ParseInteger(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    int64_t v = 0;
    // from_chars stops at the first non-digit and still reports success, so comparing the end is
    // what rejects "12a".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = v;
    return true;
}

}  // namespace dh
