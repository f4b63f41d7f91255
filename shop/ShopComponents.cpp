/*
 * Ties each component type to the name that object templates use for it; the two panels also pass
 * ReadUIBase as their field reader, the list item none.
 */
#include "shop/ShopComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "shop/PurchaseCandyBuyPanel.h"
#include "shop/PurchaseCandyItemCandy.h"
#include "shop/ShowMessagePvPBuy.h"
#include "ui/UIComponents.h"

namespace dh {

void RegisterShopComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<ShowMessagePvPBuy>("ShowMessagePvPBuy", ReadUIBase);
    registry.Register<PurchaseCandyBuyPanel>("PurchaseCandyBuyPanel", ReadUIBase);
    registry.Register<PurchaseCandyItemCandy>("PurchaseCandyItemCandy");
}

}  // namespace dh
