#pragma once
// One candy pack in the candy shop: its name, candy amount, icon and price, and a buy button
// that pays for it through the SDK manager.
#include "config/PurchaseShopConfig.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shop/PurchaseUtils.h"

namespace dh {

class PurchaseCandyItemCandy : public engine::Component {
  public:
    static constexpr const char* kIconPath = "Back";
    static constexpr const char* kExchangeNumPath = "Num/Text";
    static constexpr const char* kExchangeUnitPath = "Num/Unit";
    static constexpr const char* kCostNeedPath = "BuyBtn/Text";
    static constexpr const char* kTitlePath = "Text";
    static constexpr const char* kBuyBtnPath = "BuyBtn";
    static constexpr const char* kFirstChargePath = "FirstCharge";
    static constexpr const char* kFirstChargeTextPath = "FirstCharge/Text";
    static constexpr const char* kFirstChargeGivingPath = "FirstCharge/Giving/Text";
    static constexpr const char* kIconFolder = "Assets/Game/Art/Image/PurchaseCandy/";

    PurchaseShopData* Data() const { return data_; }
    void SetData(PurchaseShopData* data);
    // The store's price text for this pack's product, when the details carry it.
    void ReceiveSkuInfo(const PurchaseUtils::SkuDetails& detail);
    // The buy button: refused while a binding is required or before the buy dialog exists.
    void OnClick();

    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Text> exchangeNumText, costNeedText, titleText, exchangeUnitText;
    engine::Ref<engine::GameObject> buyBtn, firstChargeObj;
    engine::Ref<engine::Text> firstChargeText, firstChargeGivingText;

  private:
    void SetComponentData();
    static engine::Routine LoadIcon(std::string address, engine::Ref<engine::Image> target);

    bool bSetComponentData = false;
    PurchaseShopData* data_ = nullptr;
};

}  // namespace dh
