#pragma once
// Store prices and table prices of real-money products: the store's SKU details cached per
// product, the prices of the currency-price table in hundredths, and the jump to an item's shop
// entry.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/PurchaseShopConfig.h"
#include "core/Signal.h"
#include "sdk/CurrencyEnum.h"

namespace dh {

// Another screen should show this shop entry.
class JumpToProductSignal : public Signal<PurchaseShopData*> {};
// An order check succeeded (its result code).
class CheckOrderSuccessSignal : public Signal<int32_t> {};

class PurchaseUtils {
  public:
    // One product's details as the store delivers them ("price", "price_currency_code",
    // "price_amount_micros", ...).
    using SkuDetail = std::map<std::string, std::string>;
    using SkuDetails = std::map<std::string, SkuDetail>;

    // Dispatches JumpToProductSignal when the item's row names exactly one shop entry, by an
    // integer id of a known entry.
    static void JumpToShop(int32_t gameItemId);
    // The cached details of those products that are cached.
    static SkuDetails GetSKUByProducts(const std::vector<std::string>& productIds);
    // The currency code and the price in hundredths (micros / 10000, as text). False with both
    // empty when the product is not cached or its micros are not an integer (logged).
    static bool GetSkuCurrency(const std::string& productId, std::string& currency,
                               std::string& price);
    // Inserts or replaces each product's details.
    static void SetSkuCache(const SkuDetails& skus);
    // The store's price text without "CNY", followed by "元"; false and "" when not cached.
    static bool TryGetProductShowText(const std::string& productId, std::string& showText);
    // The currency-price table's price (0 when unknown).
    static float GetPrice(const std::string& productId, CurrencyEnum currency);
    // floor(price × 100 + 0.5).
    static int32_t GetPriceTo100(float price);
    static int32_t GetPricePercent(const std::string& productId, CurrencyEnum currency);

    static const SkuDetails& skuDetailCache();

  private:
    static SkuDetails& Cache();
};

}  // namespace dh
