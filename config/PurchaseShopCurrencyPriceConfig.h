#pragma once
// Per-currency prices of real-money products. Currency cells hold '|'-separated entries of a
// currency name and a decimal price joined by ','.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/ConfigReader.h"

namespace dh {

struct PurchaseShopCurrencyPriceData {
    int32_t Id = 0;
    std::string_view ProductId;  // ','-separated product ids sharing these prices
    std::string_view Currency;   // both view the table's text
};

class PurchaseShopCurrencyPriceConfig : public ConfigReader<PurchaseShopCurrencyPriceData> {
  public:
    using PriceMap = std::unordered_map<std::string, std::unordered_map<std::string, float>>;

    PurchaseShopCurrencyPriceConfig() { initConfigPath(); }

    // Builds priceCached once. A product id in a second row and a malformed currency entry are
    // reported and skipped.
    void AfterParse() override;

    // The cached price, 0 when the cache, the product or the currency is absent.
    float GetPrice(std::string_view productId, std::string_view currency) const;
    float GetPrice(const std::vector<std::string>& productIds, std::string_view currency) const;

    const std::optional<PriceMap>& priceCached() const { return priceCached_; }

  protected:
    void initConfigPath() override { SetPath("/Config/PurchaseShopCurrencyPrice.csv"); }
    void parseCsv(TableRow items) override;
    void ClearRecords() override;

  private:
    std::optional<PriceMap> priceCached_;
    const Column id_ = DeclareColumn("Id");
    const Column productId_ = DeclareColumn("ProductId");
    const Column currency_ = DeclareColumn("Currency");
};

}  // namespace dh
