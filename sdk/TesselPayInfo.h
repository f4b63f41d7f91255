#pragma once
// One payment request for the SDK.
#include <cstdint>
#include <string>

namespace dh {

class TesselPayInfo {
  public:
    TesselPayInfo(std::string zoneId_, std::string productId_, std::string productName_,
                  int32_t productPrice_, int32_t exchangeRate_, std::string extra_)
        : zoneId(std::move(zoneId_)),
          productId(std::move(productId_)),
          productName(std::move(productName_)),
          productPrice(productPrice_),
          exchangeRate(exchangeRate_),
          extra(std::move(extra_)) {}

    std::string zoneId;
    std::string productId;
    std::string productName;
    int32_t productPrice;  // in the smallest currency unit
    int32_t exchangeRate;
    std::string extra;  // passed through to the SDK and back to the game server
};

}  // namespace dh
