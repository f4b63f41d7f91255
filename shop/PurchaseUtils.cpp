/*
 * Answers price questions about real-money products from two sources and sends the jump to a shop
 * entry. Store details enter through SetSkuCache and are read back as raw details, as currency
 * with hundredths, or as display text. Table prices come from the currency-price config and do not
 * touch that cache.
 */
#include "shop/PurchaseUtils.h"

#include <cmath>

#include "config/ConfigManager.h"
#include "config/PurchaseShopCurrencyPriceConfig.h"
#include "core/LogUtility.h"
#include "engine/core/Services.h"
#include "shop/ShopItemLookup.h"

namespace dh {
namespace {

// A type of its own lets the engine's services hold the cache, so each engine has a separate one.
struct SkuCache {
    PurchaseUtils::SkuDetails details;
};

const std::string* Member(const PurchaseUtils::SkuDetail& detail, const std::string& key) {
    auto it = detail.find(key);
    return it == detail.end() ? nullptr : &it->second;
}

// The search goes on at the erased position, so adjacent copies are removed as well. The piece
// must not be empty, or the loop would never end.
void RemoveAll(std::string& text, const std::string& piece) {
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

}  // namespace

PurchaseUtils::SkuDetails& PurchaseUtils::Cache() {
    return engine::Services::Current().Get<SkuCache>().details;
}

const PurchaseUtils::SkuDetails& PurchaseUtils::skuDetailCache() {
    return Cache();
}

void PurchaseUtils::JumpToShop(int32_t gameItemId) {
    const GameItemData* row = ShopItemLookup::ItemRow(gameItemId);
    int64_t shopId = 0;
    if (!row || row->ItemId.size() != 1 ||
        !ShopItemLookup::ParseInteger(row->ItemId.front(), shopId))
        return;
    // The id is parsed as 64 bits, so values that do not fit the 32-bit shop id are refused here
    // and not cut down to some other entry's id.
    if (shopId < INT32_MIN || shopId > INT32_MAX) return;
    if (PurchaseShopData* entry = ShopItemLookup::ShopEntry(static_cast<int32_t>(shopId)))
        SignalFactory::Create<JumpToProductSignal>().Dispatch(entry);
}

PurchaseUtils::SkuDetails PurchaseUtils::GetSKUByProducts(const std::vector<std::string>& ids) {
    SkuDetails found;
    const SkuDetails& cache = Cache();
    // Ids that are not cached are left out, and a repeated id is inserted once.
    for (const std::string& id : ids)
        if (auto it = cache.find(id); it != cache.end()) found.insert(*it);
    return found;
}

bool PurchaseUtils::GetSkuCurrency(const std::string& productId, std::string& currency,
                                   std::string& price) {
    currency.clear();
    price.clear();
    const SkuDetails& cache = Cache();
    auto it = cache.find(productId);
    if (it == cache.end()) return false;
    const std::string* micros = Member(it->second, "price_amount_micros");
    int64_t value = 0;
    if (!micros || !ShopItemLookup::ParseInteger(*micros, value)) {
        LogUtility::LogError("SKU ", productId, ": price_amount_micros is not an integer: ",
                             micros ? *micros : std::string("(missing)"));
        return false;
    }
    // A missing currency code is no failure: the call still returns true, with currency empty.
    const std::string* code = Member(it->second, "price_currency_code");
    currency = code ? *code : std::string();
    // The integer division drops the remainder: 6000000 micros give "600", and 1999999 give "199".
    price = std::to_string(value / 10000);
    return true;
}

void PurchaseUtils::SetSkuCache(const SkuDetails& skus) {
    SkuDetails& cache = Cache();
    // A product's details are replaced as a whole, not merged, and products absent from skus keep
    // theirs.
    for (const auto& [id, detail] : skus) cache[id] = detail;
}

bool PurchaseUtils::TryGetProductShowText(const std::string& productId, std::string& showText) {
    showText.clear();
    const SkuDetails& cache = Cache();
    auto it = cache.find(productId);
    if (it == cache.end()) return false;
    const std::string* price = Member(it->second, "price");
    showText = price ? *price : std::string();
    RemoveAll(showText, "CNY");
    showText += "元";
    return true;
}

float PurchaseUtils::GetPrice(const std::string& productId, CurrencyEnum currency) {
    auto* table = ConfigManager::Instance().GetConfig<PurchaseShopCurrencyPriceConfig>();
    // An unloaded table also gives 0, so callers cannot tell it from an unknown product.
    return table ? table->GetPrice(productId, CurrencyName(currency)) : 0.f;
}

int32_t PurchaseUtils::GetPriceTo100(float price) {
    // Adding one half before floor absorbs float error: a product of 98.99999 still becomes 99,
    // not 98.
    return static_cast<int32_t>(std::floor(price * 100 + 0.5f));
}

int32_t PurchaseUtils::GetPricePercent(const std::string& productId, CurrencyEnum currency) {
    return GetPriceTo100(GetPrice(productId, currency));
}

}  // namespace dh
