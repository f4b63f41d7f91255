/*
 * Runs a purchase in two stages: a candy pack is paid for with real money, then the wanted item is
 * bought with candy. ShowBuyItem sets the target and picks the pack, PurchaseByRealCurrency starts
 * the payment and keeps it in payment_, and OnPayComplete reacts to that payment alone. It starts
 * the item purchase after a delay or goes straight to OnBuyTargetComplete, which ends both ways.
 * While buyComplete is false no further payment starts; Hide clears this state.
 */
#include "shop/ShowMessagePvPBuy.h"

#include <cmath>
#include <string>

#include "core/GameUtility.h"
#include "core/LogUtility.h"
#include "core/StringHelper.h"
#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/Proto.h"
#include "sdk/SDKManager.h"
#include "shop/ClickNormalItemSignal.h"
#include "shop/PanelParts.h"
#include "shop/PurchaseUtils.h"
#include "shop/ShopItemLookup.h"
#include "ui/UIEventListener.h"
#include "ui/UIPanelManager.h"

namespace dh {
namespace {

bool SessionValid() {
    return Proto::Instance().Login().LoginData().IsValidSession;
}

// The wanted entry's display name: the shop item text, or the entry's own name where that
// text has none.
std::string DisplayName(const PurchaseShopData& data) {
    std::string text = GameUtility::GetPurchaseShopItemText(data.Id);
    return text.empty() ? std::string(data.Name) : text;
}

// The pack's price on the pay button: the store's text when known, else whole yuan.
std::string PriceLabel(const PurchaseShopData& pack) {
    std::string text;
    if (PurchaseUtils::TryGetProductShowText(std::string(pack.ProductId), text)) return text;
    // The price counts in fen, a hundredth of a yuan, and the fraction is dropped: 600 gives "6元",
    // 190 gives "1元".
    int32_t fen = 0;
    pack.GetPrice(fen);
    return std::to_string(static_cast<int64_t>(std::floor(fen * 0.01))) + "元";
}

}  // namespace

bool ShowMessagePvPBuy::IsNeedBind() {
    return SDKManager::LoginMode() == SDKManager::DeviceMode &&
           LoginDataExtension::OnlyBind(Proto::Instance().Login().LoginData(),
                                        SDKManager::DeviceMode);
}

std::shared_ptr<PayDataForPurchaseShop> ShowMessagePvPBuy::MakePayData(
    const PurchaseShopData& data) {
    auto pay = std::make_shared<PayDataForPurchaseShop>();
    pay->BindId = data.Id;
    if (data.OwnerType == ShopItemLookup::CandyPackOwnerType) pay->ProductId = data.ProductId;
    pay->Currency = CurrencyEnum::CNY;
    pay->ProductName = data.Name;
    // The second number of the pair is what is charged. A shorter list gives 0, but
    // PurchaseByRealCurrency never gets here with one, as IsPayable wants exactly two.
    pay->Price = data.PercentagePrice.size() > 1 ? float(data.PercentagePrice[1]) : 0.f;
    return pay;
}

void ShowMessagePvPBuy::InitBind() {
    ShowMessageResize::InitBind();
    engine::GameObject& root = GetGameObject();
    autoBuyToggle = PanelParts::Component<engine::Toggle>(root, kAutoBuyTogglePath);
    rtCloseBtn = PanelParts::Object(root, kRTCloseBtnPath);
    autoBuyLabel = PanelParts::Component<engine::Text>(root, kAutoBuyLabelPath);
}

void ShowMessagePvPBuy::Show() {
    ShowMessageResize::Show();
    if (engine::Text* label = autoBuyLabel.Get()) label->SetText("充值后自动购买");
    Listen(true);
}

void ShowMessagePvPBuy::Hide() {
    // Listening stops first, so no signal arrives while the state is being cleared. With payment_
    // null, a late outcome of an abandoned payment is ignored even if the dialog is shown again.
    Listen(false);
    needBuyCandyMin = nullptr;
    targetShopData = nullptr;
    purchaseOnComplete_PVP = nullptr;
    buyTargetCount = 1;
    buyComplete = true;
    payment_ = nullptr;
    ShowMessageResize::Hide();
}

void ShowMessagePvPBuy::Listen(bool on) {
    // Hide followed by OnDestroy turns listening off twice; the flag makes the repeat do nothing
    // and keeps a repeated Show from adding the handlers again.
    if (listening_ == on) return;
    listening_ = on;
    auto& click = SignalFactory::Create<ClickNormalItemSignal>();
    auto& pay = SignalFactory::Create<SDKManager::PayCompleteSignal>();
    if (on) {
        click.AddListener(clickHandler_);
        pay.AddListener(payHandler_);
    } else {
        click.RemoveListener(clickHandler_);
        pay.RemoveListener(payHandler_);
    }
    // The delegate captures a raw `this`, so it must not outlive the time the dialog listens.
    if (engine::GameObject* close = rtCloseBtn.Get())
        UIEventListener::Get(*close)->onClick =
            on ? UIEventListener::VoidDelegate([this](engine::GameObject*) { OnClose(); })
               : nullptr;
}

bool ShowMessagePvPBuy::IsAutoBuy() const {
    const engine::Toggle* toggle = autoBuyToggle.Get();
    return toggle && toggle->IsOn();
}

void ShowMessagePvPBuy::ShowBuyItem(int32_t gameItemId, int32_t amount) {
    // Cleared before the look-up, so that an early return leaves no pack of the previous item for
    // StartBuyCandy to pay for.
    needBuyCandyMin = nullptr;
    targetShopData = ShopItemLookup::ShopDataOfItem(gameItemId);
    buyTargetCount = amount;
    PurchaseShopConfig* shop = ShopItemLookup::ShopTable();
    if (!targetShopData || !shop) return;
    // An amount of 0 buys one (the service's default).
    const int64_t units = amount > 0 ? amount : 1;
    // Widened before multiplying, so a large amount does not overflow 32 bits. At a price of 30, 4
    // units with 100 candy held need 120 - 100 = 20 more.
    const int64_t need =
        int64_t(shop->GetCandyPrice(*targetShopData)) * units - LoginDataExtension::GetCandyNum();
    if (need > 0) needBuyCandyMin = OpenNonEnoughCandyTip(*targetShopData, need);
}

PurchaseShopData* ShowMessagePvPBuy::OpenNonEnoughCandyTip(const PurchaseShopData& data,
                                                           int64_t need) {
    // The strict comparison keeps the earlier of two equal packs: a need of 18 with packs of 10,
    // 20 and 20 picks the first 20.
    PurchaseShopData* pack = nullptr;
    for (PurchaseShopData* candidate : ShopItemLookup::CandyPacks())
        if (candidate->CandyNum >= need && (!pack || candidate->CandyNum < pack->CandyNum))
            pack = candidate;
    if (!pack) return nullptr;
    SetContent(StringHelper::Format_NoGC(
        "还需{0}糖果即可获得<color=#D7982A>{1}</color>，是否立即购买{2}糖果？", need,
        DisplayName(data), pack->CandyNum));
    SetContentAlign(engine::TextAnchor::MiddleLeft);
    // The inherited buttons change their meaning here: cancel carries the price and pays for the
    // pack, sure leads to the candy shop.
    SetCancelLang(PriceLabel(*pack));
    SetSureLang("其他金额");
    return pack;
}

void ShowMessagePvPBuy::SetOnBuyComplete(PurchaseManager::OnComplete onComplete) {
    if (onComplete) purchaseOnComplete_PVP = std::move(onComplete);
}

void ShowMessagePvPBuy::OpenBuyCandyPanel() {
    UIPanelManager::Instance().Show(UIPanelEnum::PurchaseCandyBuyPanel);
}

bool ShowMessagePvPBuy::IsPayable(const PurchaseShopData& data) {
    // An entry that is no candy pack passes without a ProductId, in step with MakePayData, which
    // copies the id for packs alone.
    const bool product =
        data.OwnerType != ShopItemLookup::CandyPackOwnerType || !data.ProductId.empty();
    if (product && data.PercentagePrice.size() == 2) return true;
    LogUtility::LogError("PvPBuy 商品配置有误（缺少商品编号或价格），未发起支付 ShopId:", data.Id);
    return false;
}

void ShowMessagePvPBuy::PurchaseByRealCurrency(PurchaseShopData* data) {
    if (!buyComplete || IsNeedBind() || !data || !IsPayable(*data)) return;
    LogUtility::Log("PvPBuy SDK请求拉起支付：");
    SDKManager& sdk = SDKManager::Instance();
    const std::shared_ptr<PayData> payment = MakePayData(*data);
    sdk.Pay(payment);
    // Only a payment the SDK manager started has an outcome to wait for; a refused one (too
    // soon after the last, or an order still unfinished) leaves the button usable.
    if (sdk.PaymentInProgress() != payment) return;
    payment_ = payment;
    if (SessionValid()) buyComplete = false;
}

void ShowMessagePvPBuy::FollowPayment(const std::shared_ptr<PayData>& payment) {
    if (isActive && payment && SDKManager::Instance().PaymentInProgress() == payment)
        payment_ = payment;
}

void ShowMessagePvPBuy::OnClickNormalItem(PurchaseShopData* data) {
    if (!data) return;
    // Replaces the computed pack before the payment is tried, so StartBuyCandy pays for this one
    // later even if the payment is refused now.
    needBuyCandyMin = data;
    LogUtility::Log("PvPBuy 点击购买糖果：", data->Name);
    PurchaseByRealCurrency(data);
}

void ShowMessagePvPBuy::OnPayComplete(int32_t ret) {
    LogUtility::Log("PvPBuy 购买糖果结果 ret：", ret);
    // Only the outcome of the dialog's own payment counts: an order of an earlier run confirmed
    // meanwhile, another payment's outcome or a candy purchase must not start the item's
    // purchase nor close the dialog.
    if (!needBuyCandyMin || !payment_ || SDKManager::Instance().AnnouncedPayment() != payment_)
        return;
    payment_ = nullptr;
    // With auto-buy on, a buyComplete lowered by the payment stays false through the delay, which
    // blocks another payment until OnBuyTargetComplete raises it.
    const bool autoBuy = IsAutoBuy();
    if (!autoBuy) buyComplete = true;
    // The candy shop has to go first, because OnBuyTargetComplete hides the dialog only when the
    // shop is not shown.
    UIPanelManager::Instance().Hide(UIPanelEnum::PurchaseCandyBuyPanel);
    if (ret == 0 && autoBuy) {
        needBuyCandyMin = nullptr;
        StartCoroutine(AutoBuyAfterDelay());
    } else {
        // The 1 means that no item was bought. A successful payment with auto-buy off also ends
        // here, so the dialog closes without the caller's callback being run.
        OnBuyTargetComplete(1, nullptr);
    }
}

engine::Routine ShowMessagePvPBuy::AutoBuyAfterDelay() {
    co_await engine::Wait::Seconds(kAutoBuyDelay);
    BuyTargetWithCandy();
}

void ShowMessagePvPBuy::BuyTargetWithCandy() {
    if (!targetShopData) return;  // hidden meanwhile
    LogUtility::Log("PvPBuy 购买糖果成功开始自动购买物品 Name：", targetShopData->Name);
    // The reply may come after the panel is destroyed; the Ref then gives null, where a captured
    // `this` would dangle.
    engine::Ref<ShowMessagePvPBuy> self(this);
    PurchaseManager::Instance().PurchaseByCandy_PVP(targetShopData, buyTargetCount,
                                                    [self](int32_t ret, PurchaseShopData* data) {
                                                        if (ShowMessagePvPBuy* view = self.Get())
                                                            view->OnBuyTargetComplete(ret, data);
                                                    });
}

void ShowMessagePvPBuy::OnBuyTargetComplete(int32_t ret, PurchaseShopData* data) {
    LogUtility::LogFormat("PvPBuy 购买物品完成  ret：{0} ,回调是否为空：{1}", ret,
                          !purchaseOnComplete_PVP);
    buyComplete = true;
    if (ret == 0 && purchaseOnComplete_PVP) {
        // Called through a copy, because the callback may hide the dialog, and Hide resets
        // purchaseOnComplete_PVP, which would destroy the function while it is running.
        PurchaseManager::OnComplete complete = purchaseOnComplete_PVP;
        complete(0, data);
    }
    UIPanelManager& panels = UIPanelManager::Instance();
    if (!panels.GetShowUI(UIPanelEnum::PurchaseCandyBuyPanel))
        panels.Hide(UIPanelEnum::ShowMessagePvPBuy);
}

}  // namespace dh
