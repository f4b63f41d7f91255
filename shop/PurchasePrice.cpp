/*
 * Converts USD store prices with fixed rates and formats the yuan price for display.
 */
#include "shop/PurchasePrice.h"

#include <cmath>

#include "engine/platform/Device.h"

namespace dh {
namespace {

bool OnApplePlatform() {
    const engine::RuntimePlatform platform = engine::Device::Platform();
    return platform == engine::RuntimePlatform::IPhonePlayer ||
           platform == engine::RuntimePlatform::OSXPlayer;
}

}  // namespace

// 0.99 USD gives 1200 KRW (ceil 1 × 1200), 71 INR (71.08 rounded down) and 6 CNY (5.94 rounded
// up). 3.99 USD gives 24 CNY, or 25 on Apple platforms.
float PurchasePrice::Translate(float price, CurrencyEnum source, CurrencyEnum to) {
    if (source != CurrencyEnum::USD || source == to) return price;
    switch (to) {
        case CurrencyEnum::KRW:
            return std::ceil(price) * 1200;
        case CurrencyEnum::INR:
            return std::floor(price * 71.8f);
        case CurrencyEnum::CNY: {
            const float yuan = std::ceil(price * 6);
            return yuan == 24 && OnApplePlatform() ? 25 : yuan;
        }
        default:
            return price;
    }
}

std::string PurchasePrice::GetShowPrice(float usprice) {
    // The CNY result is already a whole number, so the integer cast below drops no fraction.
    const float yuan = std::nearbyint(Translate(usprice, CurrencyEnum::USD, CurrencyEnum::CNY));
    return "￥" + std::to_string(static_cast<int64_t>(yuan));
}

}  // namespace dh
