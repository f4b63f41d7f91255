/*
 * Builds analytics events and sends them through the SDK engine. Create hands out a cached event
 * emptied for reuse, the caller fills it with AddData, and OnEvent turns it into JSON and sends it
 * with the game id. CreateArgs and Create return references into shared storage, so a result must
 * be used before the next CreateArgs call, or the next Create call with the same id.
 */
#include "sdk/QuenEventHelper.h"

#include <cmath>

#include "config/ConfigManager.h"
#include "config/PurchaseShopCurrencyPriceConfig.h"
#include "core/LogUtility.h"
#include "engine/core/Services.h"
#include "sdk/QuenEventField.h"
#include "sdk/TesselSDK.h"
#include "sdk/TesselSDKEngine.h"

namespace dh {

QuenEventHelper::Cache& QuenEventHelper::TheCache() {
    return engine::Services::Current().Get<Cache>();
}

QuenEventHelper::Args& QuenEventHelper::CreateArgs(const std::vector<std::string>& args) {
    Args& map = TheCache()._dictCache;
    map.clear();
    // An odd count leaves the map empty, so OnQuenEvent still sends the event, but without values.
    if (args.size() % 2 != 0) {
        LogUtility::LogErrorFormat("参数数量不匹配 {0}", static_cast<int32_t>(args.size()));
        return map;
    }
    // The texts "id", "5", "n", "2" give the pairs (id, 5) and (n, 2), with i at 0 and then 2.
    for (size_t i = 0; i + 1 < args.size(); i += 2) map.emplace_back(args[i], args[i + 1]);
    return map;
}

QuenEventData& QuenEventHelper::Create(const std::string& eventId) {
    auto& cache = TheCache()._eventCache;
    auto it = cache.find(eventId);
    // Adding to a std::map does not move its elements, so references to events of other ids stay
    // valid.
    if (it == cache.end()) it = cache.emplace(eventId, QuenEventData(eventId)).first;
    it->second.Clear();
    return it->second;
}

void QuenEventHelper::OnQuenEvent(const std::string& key, const Args& args, int32_t policy,
                                  bool isCollect) {
    const Args copy =
        args;  // args may be the shared map, which Create leaves alone but callers reuse
    QuenEventData& data = Create(key);
    // A repeated name logs an error in AddData and the last value wins.
    for (const auto& [k, v] : copy) data.AddData(k, v);
    OnEvent(data, policy, isCollect);
}

void QuenEventHelper::OnQuenEvent(const std::string& eventId,
                                  const std::vector<std::string>& args) {
    OnQuenEvent(eventId, CreateArgs(args), 0, false);
}

void QuenEventHelper::OnEvent(const QuenEventData& data, int32_t policyType,
                              bool isCollectBasedata) {
    TesselSDKEngine::Instance()->OnQuenEvent(QuenEventField::GetGameId(), data.EventId(),
                                             data.ToJson(), policyType, isCollectBasedata);
}

int32_t QuenEventHelper::PriceInHundredths(const std::string& productId, CurrencyEnum currency) {
    auto* table = ConfigManager::Instance().GetConfig<PurchaseShopCurrencyPriceConfig>();
    // Without the table the price is 0.
    const float price = table ? table->GetPrice(productId, CurrencyName(currency)) : 0.f;
    // Adding a half before floor rounds to the nearest whole number: a product of 648.9999 gives
    // 649, where plain truncation would give 648.
    return static_cast<int32_t>(std::floor(price * 100 + 0.5));
}

void QuenEventHelper::OnBuyCandy(const PayData& payData) {
    // The reported price comes from the table in SDKCurrency, not from payData.Price, so
    // SDKCurrency must be set before this call.
    QuenEventData& data = Create(EventId_BuyCandy);
    data.AddData("productId", payData.ProductId)
        .AddData("price", std::to_string(PriceInHundredths(payData.ProductId, payData.SDKCurrency)))
        .AddData("currency", CurrencyName(payData.SDKCurrency));
    OnEvent(data, 0, false);
}

void QuenEventHelper::OnBuyCandyComplete(const PayData& payData, int32_t ret,
                                         const std::string& orderId) {
    QuenEventData& data = Create(EventId_BuyCandyComplete);
    data.AddData("productId", payData.ProductId)
        .AddData("price", std::to_string(PriceInHundredths(payData.ProductId, payData.SDKCurrency)))
        .AddData("currency", CurrencyName(payData.SDKCurrency))
        .AddData("ret", std::to_string(ret))
        .AddData("orderId", orderId);
    OnEvent(data, 0, false);
}

void QuenEventHelper::OnConsumeCandyDetail(int32_t gameItemId, int32_t consume, int32_t left,
                                           const std::string& reason,
                                           const std::string& productName) {
    QuenEventData& data = Create(EventId_ConsumeCandy);
    data.AddData("gameItemId", std::to_string(gameItemId))
        .AddData("consume", std::to_string(consume))
        .AddData("left", std::to_string(left))
        .AddData("reason", reason)
        .AddData("productName", productName);
    OnEvent(data, 0, false);
}

}  // namespace dh
