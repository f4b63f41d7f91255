/*
 * Parses currency prices once per load and answers lookups from the result. parseCsv keeps the raw
 * cells; AfterParse splits them into a map from product to currency to price, which GetPrice reads
 * without going back to the records. ClearRecords drops the map so that the next load rebuilds it.
 */
#include "config/PurchaseShopCurrencyPriceConfig.h"

namespace dh {

void PurchaseShopCurrencyPriceConfig::parseCsv(TableRow items) {
    auto d = NewRecord();
    d->Id = ParseInt(Cell(items, id_));
    d->ProductId = Cell(items, productId_);
    d->Currency = Cell(items, currency_);
    const int32_t id = d->Id;
    AddConfig(id, std::move(d));
}

void PurchaseShopCurrencyPriceConfig::AfterParse() {
    if (priceCached_) return;
    priceCached_.emplace();
    const auto report = [this](int32_t row, const std::string& what) {
        engine::Log::Error("config:" + configPath() + " Id " + std::to_string(row) + ": " + what);
    };
    for (const auto& [id, row] : configs) {
        // One map is built per row and copied to each new product: products a,b with USD,1.5|EUR,2
        // both get the two prices.
        std::unordered_map<std::string, float> prices;
        for (const std::string& entry : GetStrings(row->Currency, '|')) {
            const size_t comma = entry.find(',');
            float price = 0;
            if (comma == std::string::npos ||
                !TryParseFloat(std::string_view(entry).substr(comma + 1), price)) {
                report(id, "bad currency price \"" + entry + "\" skipped");
                continue;
            }
            // A currency repeated within a row takes its last price, whereas a product keeps the
            // first prices it was given.
            prices[entry.substr(0, comma)] = price;
        }
        for (const std::string& product : GetStrings(row->ProductId, ',')) {
            if (!priceCached_->try_emplace(product, prices).second)
                report(id, "product " + product + " already priced by an earlier row; row ignored");
        }
    }
}

void PurchaseShopCurrencyPriceConfig::ClearRecords() {
    priceCached_.reset();
    ConfigReader::ClearRecords();
}

float PurchaseShopCurrencyPriceConfig::GetPrice(std::string_view productId,
                                                std::string_view currency) const {
    if (!priceCached_) return 0;
    auto product = priceCached_->find(std::string(productId));
    if (product == priceCached_->end()) return 0;
    auto price = product->second.find(std::string(currency));
    return price == product->second.end() ? 0 : price->second;
}

float PurchaseShopCurrencyPriceConfig::GetPrice(const std::vector<std::string>& productIds,
                                                std::string_view currency) const {
    float sum = 0;
    // Unknown ids add 0 and a repeated id is counted each time it appears.
    for (const std::string& id : productIds) sum += GetPrice(id, currency);
    return sum;
}

}  // namespace dh
