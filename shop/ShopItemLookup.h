#pragma once
// The table look-ups the purchase flow and dialogs share: an item's shop entry (through the
// item row's first ItemId text), the candy packs offered for real money, and whole-number text.
#include <cstdint>
#include <string_view>
#include <vector>

#include "config/GameItemConfig.h"
#include "config/PurchaseShopConfig.h"

namespace dh {

class ShopItemLookup {
  public:
    static constexpr int32_t CandyPackOwnerType = -1;

    // The shop entry that sells the item, or null after logging why: no item row or an empty
    // ItemId list, a first ItemId that is not an integer, no entry of that id.
    static PurchaseShopData* ShopDataOfItem(int32_t gameItemId);
    // Null (nothing logged) when the item has no row.
    static GameItemData* ItemRow(int32_t gameItemId);
    // Null (nothing logged) when there is no entry of that id.
    static PurchaseShopData* ShopEntry(int32_t shopId);
    // Candy packs (OwnerType -1) that are not hidden, in table order.
    static std::vector<PurchaseShopData*> CandyPacks();
    static PurchaseShopConfig* ShopTable();
    // The whole text is a decimal integer (an optional minus sign, no spaces).
    static bool ParseInteger(std::string_view text, int64_t& value);
};

}  // namespace dh
