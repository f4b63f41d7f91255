#pragma once
// Buying shop entries with candy through the game-center service (the user message
// buyItemFormShop), and the buy dialog for an item the player cannot afford yet.
#include <cstdint>
#include <functional>

#include "config/PurchaseShopConfig.h"

namespace dh::engine {
class Services;
}

namespace dh {

class PurchaseManager {
  public:
    // 0 = bought, 1 = failed; the shop entry of the purchase.
    using OnComplete = std::function<void(int32_t result, PurchaseShopData* entry)>;
    using Callback = std::function<void()>;

    // One per engine (one of its services).
    static PurchaseManager& Instance();

    // Buys the entry that sells the item; configuration gaps are logged and nothing is sent.
    void PurchaseByCandy_PVP(int32_t gameItemId, int32_t amount, OnComplete onComplete);
    // Nothing without an entry. Replaces a purchase in progress.
    void PurchaseByCandy_PVP(PurchaseShopData* shopData, int32_t amount, OnComplete onComplete);
    // The user message: purchaseID, amount (only above 0), plat. A successful answer runs
    // `ondata` and finishes the purchase in progress with 0, then `success` and
    // PayCompleteSignal(0); a failure runs `failed` and finishes it with 1.
    void PurchaseByCandy(const PurchaseShopData& data, int32_t amount, Callback success,
                         Callback failed, Callback ondata);
    // Shows the buy dialog for the item: its cancel button pays for the candy pack that covers
    // the shortfall, its confirm button opens the candy shop.
    void OpenAutoBuyView(int32_t gameItemId, int32_t amount, OnComplete onComplete);

    void PurchaseOnData() { PurchaseComplete_PVP(0); }
    void PurchaseComplete_PVP(int32_t ret);
    void PurchaseFailed() { PurchaseComplete_PVP(1); }
    void PurchaseSuccess() {}

    PurchaseShopData* curPurchaseData_PVP = nullptr;
    OnComplete purchaseOnComplete_PVP;

  private:
    friend class engine::Services;
    PurchaseManager() = default;
};

}  // namespace dh
