#pragma once
// Currency conversion of store prices and the price shown in yuan.
#include <cstdint>
#include <string>

#include "sdk/CurrencyEnum.h"

namespace dh {

class PurchasePrice {
  public:
    using CurrencyEnum = dh::CurrencyEnum;

    static constexpr int32_t PlatformSeaOppo = 134;
    static constexpr float PumpkinPrice = 0.99f;
    static constexpr float SinglePrice = 0.99f;
    static constexpr float ConcessionalRate = 0;
    static constexpr float TestRate = 1;

    // Converts only from USD to another currency: KRW ceil(p) × 1200, INR floor(p × 71.8),
    // CNY ceil(p × 6) (24 becomes 25 on iOS and macOS); anything else comes back unchanged.
    static float Translate(float price, CurrencyEnum source, CurrencyEnum to);
    // The USD price in whole yuan (ties to even) as "￥<n>".
    static std::string GetShowPrice(float usprice);
};

}  // namespace dh
