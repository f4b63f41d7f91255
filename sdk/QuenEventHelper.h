#pragma once
// Composes analytics events (an id and a flat map of texts, as JSON) and hands them to the
// SDK's event entry; also the purchase reports.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sdk/PayData.h"
#include "sdk/QuenEventData.h"

namespace dh {

class QuenEventHelper {
  public:
    using Args = std::vector<std::pair<std::string, std::string>>;

    static inline const std::string EventId_Guide = "3101";
    static inline const std::string EventId_BuyItem = "3201";
    static inline const std::string EventId_UseItem = "3301";
    static inline const std::string EvnetId_MonsterBattle = "3401";
    static inline const std::string EventId_Attack = "3501";
    // Report ids of the purchase reports (the analytics service's own numbering).
    static inline const std::string EventId_BuyCandy = "3601";
    static inline const std::string EventId_BuyCandyComplete = "3602";
    static inline const std::string EventId_ConsumeCandy = "3603";

    // The shared argument map filled from name, value, name, value…; emptied by the next call.
    static Args& CreateArgs(const std::vector<std::string>& args);
    // The cached event of that id, emptied, or a new one.
    static QuenEventData& Create(const std::string& eventId);
    static void OnQuenEvent(const std::string& key, const Args& args, int32_t policy,
                            bool isCollect);
    static void OnQuenEvent(const std::string& eventId, const std::vector<std::string>& args);
    // Hands (game id, event id, JSON text, policy, collect flag) to the SDK's event entry.
    static void OnEvent(const QuenEventData& data, int32_t policyType, bool isCollectBasedata);

    static void OnBuyCandy(const PayData& payData);
    static void OnBuyCandyComplete(const PayData& payData, int32_t ret, const std::string& orderId);
    static void OnConsumeCandyDetail(int32_t gameItemId, int32_t consume, int32_t left,
                                     const std::string& reason, const std::string& productName);

    // The product's price in hundredths of the currency, from the currency-price table.
    static int32_t PriceInHundredths(const std::string& productId, CurrencyEnum currency);

  private:
    struct Cache {
        Cache() { _dictCache.reserve(16); }
        std::map<std::string, QuenEventData> _eventCache;
        Args _dictCache;
    };
    static Cache& TheCache();
};

}  // namespace dh
