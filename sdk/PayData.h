#pragma once
// One real-money payment: the store product and what the game grants for it (a shop entry or
// downloadable content).
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/CurrencyEnum.h"

namespace dh {

class PayData {
  public:
    virtual ~PayData() = default;

    std::string OrderId;
    std::string ProductId;  // the store product id
    float Price = 0;        // display price
    CurrencyEnum Currency = CurrencyEnum::USD;
    CurrencyEnum SDKCurrency = CurrencyEnum::USD;
    std::string ProductName;
    int32_t CheckTime = 0;
    bool isRestore = false;
};

class PayDataForPurchaseShop : public PayData {
  public:
    int32_t BindId = 0;  // the shop entry id
};

class PayDataForDLC : public PayData {
  public:
    std::vector<std::string> dlcs;  // the downloadable-content ids bought
};

}  // namespace dh
