/*
 * Sends candy purchases to the game-center service and reports their outcome. The PVP calls store
 * the entry and its completion callback as the one purchase in progress, then send the message
 * through PurchaseByCandy. The answer, good or bad, ends in PurchaseComplete_PVP, which clears
 * that state and runs the callback. OpenAutoBuyView sends nothing itself; it sets up the buy
 * dialog and its two buttons.
 */
#include "shop/PurchaseManager.h"

#include <string>

#include "core/LogUtility.h"
#include "engine/core/Services.h"
#include "gamecenter/Proto.h"
#include "gamecenter/ProtoIds.h"
#include "gamecenter/ProtoResponseParse.h"
#include "sdk/SDKManager.h"
#include "shop/ShopItemLookup.h"
#include "shop/ShowMessagePvPBuy.h"
#include "ui/UIPanelManager.h"

namespace dh {

PurchaseManager& PurchaseManager::Instance() {
    return engine::Services::Current().Get<PurchaseManager>();
}

void PurchaseManager::PurchaseByCandy_PVP(int32_t gameItemId, int32_t amount,
                                          OnComplete onComplete) {
    // When no entry sells the item, onComplete is dropped without being called.
    if (PurchaseShopData* entry = ShopItemLookup::ShopDataOfItem(gameItemId))
        PurchaseByCandy_PVP(entry, amount, std::move(onComplete));
}

void PurchaseManager::PurchaseByCandy_PVP(PurchaseShopData* shopData, int32_t amount,
                                          OnComplete onComplete) {
    if (!shopData) return;
    // Storing the new pair overwrites an unfinished purchase, whose callback then never runs. The
    // three callbacks passed below are null because the result comes back through these members.
    curPurchaseData_PVP = shopData;
    purchaseOnComplete_PVP = std::move(onComplete);
    PurchaseByCandy(*shopData, amount, nullptr, nullptr, nullptr);
}

void PurchaseManager::PurchaseByCandy(const PurchaseShopData& data, int32_t amount,
                                      Callback success, Callback failed, Callback ondata) {
    ProtoLogin::MessageArgs args{{"purchaseID", std::to_string(data.Id)}};
    if (amount > 0) args.emplace_back("amount", std::to_string(amount));
    args.emplace_back("plat", std::to_string(SDKManager::Instance().GetPlatformId()));
    auto onSuccess = [success = std::move(success)] {
        if (success) success();
        SignalFactory::Create<SDKManager::PayCompleteSignal>().Dispatch(0);
    };
    auto onFailed = [this, failed = std::move(failed)] {
        // The caller's own callback runs before the purchase in progress is finished with 1.
        if (failed) failed();
        PurchaseFailed();
    };
    auto onData = [this, ondata = std::move(ondata)](ProtoResponseParse& parse) {
        // A missing gameitems array is logged and nothing more; the purchase still completes with
        // 0.
        if (!parse.GetArray("gameitems"))
            LogUtility::LogWarning("buyItemFormShop: the answer carries no gameitems");
        if (ondata) ondata();
        PurchaseOnData();
    };
    Proto::Instance().Login().Call_UserMessage(std::move(onSuccess), std::move(onFailed),
                                               ProtoPurchase::Id, ProtoPurchase::buyItemFormShop,
                                               "buyItemFormShop", &args, std::move(onData));
}

void PurchaseManager::PurchaseComplete_PVP(int32_t ret) {
    // Both members are emptied before the callback runs, so it can start the next purchase without
    // losing it here. A second completion, or one from a direct PurchaseByCandy call with nothing
    // in progress, finds no callback and does nothing.
    OnComplete complete = std::move(purchaseOnComplete_PVP);
    PurchaseShopData* entry = curPurchaseData_PVP;
    purchaseOnComplete_PVP = nullptr;
    curPurchaseData_PVP = nullptr;
    if (complete && entry) complete(ret, entry);
}

void PurchaseManager::OpenAutoBuyView(int32_t gameItemId, int32_t amount, OnComplete onComplete) {
    UIPanelManager::Instance().Show(
        UIPanelEnum::ShowMessagePvPBuy,
        [gameItemId, amount, onComplete = std::move(onComplete)](UIBase* panel) {
            auto* view = dynamic_cast<ShowMessagePvPBuy*>(panel);
            if (!view) return;
            view->ShowBuyItem(gameItemId, amount);
            // The lambda is not mutable, so its captured onComplete is const and the dialog gets a
            // copy.
            view->SetOnBuyComplete(onComplete);
            view->SetCancelHandle([view] { view->StartBuyCandy(); }, true);
            view->SetSureHandle([view] { view->OpenBuyCandyPanel(); }, true);
        });
}

}  // namespace dh
