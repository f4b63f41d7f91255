#pragma once
// Makes the purchase dialogs available to object templates: "ShowMessagePvPBuy" and
// "PurchaseCandyBuyPanel" (with the panel fields of "UIBase") and the list item
// "PurchaseCandyItemCandy" (no fields).
namespace dh {

void RegisterShopComponents();

}  // namespace dh
