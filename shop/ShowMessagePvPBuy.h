#pragma once
// The buy dialog of the card mode: tells the player how much candy an item still needs, offers
// the smallest candy pack that covers it for real money, and, with its toggle on, buys the item
// with candy half a second after the paid candy has arrived. Its buttons do not hide it: the
// outcome of its own payment does; outcomes of other payments and candy purchases are ignored.
#include <cstdint>
#include <functional>
#include <memory>

#include "config/PurchaseShopConfig.h"
#include "core/Handler.h"
#include "engine/ui/Toggle.h"
#include "sdk/PayData.h"
#include "shop/PurchaseManager.h"
#include "ui/ShowMessageResize.h"

namespace dh {

class ShowMessagePvPBuy : public ShowMessageResize {
  public:
    static constexpr const char* kAutoBuyTogglePath = "Anchor/AutoBuyToggle";
    static constexpr const char* kRTCloseBtnPath = "Anchor/RTCloseBtn";
    static constexpr const char* kAutoBuyLabelPath = "Anchor/AutoBuyToggle/Label";
    static constexpr float kAutoBuyDelay = 0.5f;

    // A device-only account must bind before paying: its purchases are refused.
    static bool IsNeedBind();
    // The real-money payment of a shop entry (its store product only for a candy pack).
    static std::shared_ptr<PayDataForPurchaseShop> MakePayData(const PurchaseShopData& data);
    // A price pair, and for a candy pack its store product: what a real-money payment needs
    // (logged when missing).
    static bool IsPayable(const PurchaseShopData& data);

    void Show() override;
    void Hide() override;
    bool IsAutoBuy() const;
    PurchaseShopData* NeedBuyCandy() const { return needBuyCandyMin; }
    PurchaseShopData* TargetShopData() const { return targetShopData; }
    // The item's entry becomes the target; the pack covering price × amount minus the candy
    // held is offered (none when nothing is missing).
    void ShowBuyItem(int32_t gameItemId, int32_t amount);
    void OnClickNormalItem(PurchaseShopData* data);
    // Kept only when given.
    void SetOnBuyComplete(PurchaseManager::OnComplete onComplete);
    void StartBuyCandy() { PurchaseByRealCurrency(needBuyCandyMin); }
    // A payment started over the shown dialog (from the candy shop) whose outcome the dialog
    // follows as its own; ignored when the SDK manager did not take it.
    void FollowPayment(const std::shared_ptr<PayData>& payment);
    void OpenBuyCandyPanel();
    void OnBuyTargetComplete(int32_t ret, PurchaseShopData* data);
    // The smallest pack with at least `need` candy (the earlier on a tie), written into the
    // content and the buttons; null, with the dialog unchanged, when none is large enough.
    PurchaseShopData* OpenNonEnoughCandyTip(const PurchaseShopData& data, int64_t need);
    bool BuyComplete() const { return buyComplete; }
    int32_t BuyTargetCount() const { return buyTargetCount; }

    engine::Ref<engine::Toggle> autoBuyToggle;
    engine::Ref<engine::GameObject> rtCloseBtn;
    engine::Ref<engine::Text> autoBuyLabel;

  protected:
    void InitBind() override;
    bool OperateHidePanel() override { return false; }
    // A panel destroyed while shown stops listening.
    void OnDestroy() override { Listen(false); }

  private:
    void PurchaseByRealCurrency(PurchaseShopData* data);
    void OnPayComplete(int32_t ret);
    void BuyTargetWithCandy();
    engine::Routine AutoBuyAfterDelay();
    void Listen(bool on);

    PurchaseShopData* needBuyCandyMin = nullptr;
    PurchaseShopData* targetShopData = nullptr;
    int32_t buyTargetCount = 1;
    PurchaseManager::OnComplete purchaseOnComplete_PVP;
    bool buyComplete = true;
    // The payment whose outcome this dialog waits for; other outcomes leave it alone.
    std::shared_ptr<PayData> payment_;

    bool listening_ = false;
    Handler<PurchaseShopData*> clickHandler_{this, &ShowMessagePvPBuy::OnClickNormalItem};
    Handler<int32_t> payHandler_{this, &ShowMessagePvPBuy::OnPayComplete};
};

}  // namespace dh
