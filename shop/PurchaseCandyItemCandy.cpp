/*
 * Shows one candy pack and starts its payment when the buy button is clicked. SetData binds the
 * child objects on first use, writes the texts from the pack and starts the icon load, which
 * finishes later on its own. ReceiveSkuInfo can then replace the table price with the store's own
 * text. A click hands one payment object to both the SDK manager and the buy dialog, which follows
 * it from there.
 */
#include "shop/PurchaseCandyItemCandy.h"

#include <memory>

#include "content/AssetBundleManager.h"
#include "core/CoroutineManager.h"
#include "core/GameUtility.h"
#include "gamecenter/UserInfo.h"
#include "sdk/SDKManager.h"
#include "shop/PanelParts.h"
#include "shop/ShopItemLookup.h"
#include "shop/ShowMessagePvPBuy.h"
#include "ui/UIEventListener.h"
#include "ui/UIPanelManager.h"

namespace dh {
namespace {

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.Get()) t->SetText(std::move(value));
}

}  // namespace

void PurchaseCandyItemCandy::SetComponentData() {
    // Binding happens once per item, so SetData can be called again with another pack without
    // another search for the children.
    if (bSetComponentData) return;
    bSetComponentData = true;
    engine::GameObject& root = GetGameObject();
    iconImage = PanelParts::Component<engine::Image>(root, kIconPath);
    exchangeNumText = PanelParts::Component<engine::Text>(root, kExchangeNumPath);
    exchangeUnitText = PanelParts::Component<engine::Text>(root, kExchangeUnitPath);
    costNeedText = PanelParts::Component<engine::Text>(root, kCostNeedPath);
    titleText = PanelParts::Component<engine::Text>(root, kTitlePath);
    buyBtn = PanelParts::Object(root, kBuyBtnPath);
    firstChargeObj = PanelParts::Object(root, kFirstChargePath);
    firstChargeText = PanelParts::Component<engine::Text>(root, kFirstChargeTextPath);
    firstChargeGivingText = PanelParts::Component<engine::Text>(root, kFirstChargeGivingPath);
    if (engine::GameObject* button = buyBtn.Get())
        UIEventListener::Get(*button)->onClick = [this](engine::GameObject*) { OnClick(); };
}

void PurchaseCandyItemCandy::SetData(PurchaseShopData* data) {
    SetComponentData();
    data_ = data;
    // A null pack leaves the old texts on screen, but ReceiveSkuInfo and OnClick then do nothing
    // because data_ is null.
    if (!data) return;
    std::string title = GameUtility::GetPurchaseShopItemText(data->Id);
    SetText(titleText, title.empty() ? std::string(data->Name) : title);
    SetText(exchangeNumText, std::to_string(data->CandyNum));
    SetText(exchangeUnitText, "粒");
    // The phone build shows the mobile icons.
    CoroutineManager::StartCoroutine(
        LoadIcon(kIconFolder + std::string(data->ShopIcon) + ".png", iconImage));
    if (engine::GameObject* badge = firstChargeObj.Get()) badge->SetActive(false);
    // A price is written here just for packs with exactly two PercentagePrice entries; otherwise
    // the text stays as it was until ReceiveSkuInfo supplies one.
    if (data->PercentagePrice.size() == 2)
        if (PurchaseShopConfig* shop = ShopItemLookup::ShopTable())
            SetText(costNeedText, shop->GetShowPrice(*data));
}

// Runs on the shared runner, so the loader goes back to its pool even when the item is
// destroyed before its icon arrives.
engine::Routine PurchaseCandyItemCandy::LoadIcon(std::string address,
                                                 engine::Ref<engine::Image> target) {
    BaseAssetAsyncLoader* loader =
        AssetBundleManager::Instance()->LoadAssetAsync(address, "Sprite", 0, false);
    co_await loader->Await();
    // This shared pointer keeps the sprite alive after the loader has been given back.
    auto sprite = std::dynamic_pointer_cast<engine::SpriteAsset>(loader->asset);
    // Disposing before the checks below returns the loader on the early exit too.
    loader->Dispose();
    // The target is read after the wait, since the image may have been destroyed in the meantime.
    engine::Image* image = target.Get();
    if (!sprite || !sprite->Texture() || !image) co_return;
    image->SetSprite(
        engine::Sprite::Create(std::make_shared<engine::Texture2D>(sprite->Texture()->Texture())));
}

// The price text is left alone when there is no pack, no product id, no details for the product or
// no "price" among them.
void PurchaseCandyItemCandy::ReceiveSkuInfo(const PurchaseUtils::SkuDetails& detail) {
    if (!data_ || data_->ProductId.empty()) return;
    auto product = detail.find(std::string(data_->ProductId));
    if (product == detail.end()) return;
    auto price = product->second.find("price");
    if (price == product->second.end()) return;
    std::string text = price->second;
    const size_t cny = text.find("CNY");
    if (UserInfo::Instance().Langue() == UserInfo::Language_CN && cny != std::string::npos) {
        // Chinese users see the unit in place of the code: "CNY6.00" becomes "6.00元". The search
        // resumes at the erased position, so a second code right behind the first is removed too.
        for (size_t at = cny; at != std::string::npos; at = text.find("CNY", at)) text.erase(at, 3);
        text += "元";
    }
    SetText(costNeedText, std::move(text));
}

void PurchaseCandyItemCandy::OnClick() {
    if (!data_ || ShowMessagePvPBuy::IsNeedBind() || !ShowMessagePvPBuy::IsPayable(*data_)) return;
    auto* dialog = dynamic_cast<ShowMessagePvPBuy*>(
        UIPanelManager::Instance().GetUI(UIPanelEnum::ShowMessagePvPBuy));
    // The dialog is looked up before the payment is created, so no payment starts without a dialog
    // to follow it.
    if (!dialog) return;
    const std::shared_ptr<PayData> payment = ShowMessagePvPBuy::MakePayData(*data_);
    SDKManager::Instance().Pay(payment);
    dialog->FollowPayment(payment);
}

}  // namespace dh
