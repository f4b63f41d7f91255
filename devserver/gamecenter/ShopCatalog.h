#pragma once
// What the shop sells, read from the served content's shop and item tables
// ("PurchaseShop.csv", "GameItem.csv" of a table folder).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "devserver/gamecenter/GameCenterService.h"

namespace dh::devserver {

class ShopCatalog {
  public:
    // False (with `error`) when a table file cannot be read.
    bool Load(const std::filesystem::path& configDir, std::string& error);
    // Candy entries (price currency 1) cost their candy price; every entry gives its items
    // (counts from "Givings" when it lists one per item, else one each) and real-money entries
    // also their candy ("CandyNum" of item 1). Items missing from the item table are left out.
    std::optional<ShopOffer> Find(int32_t shopId) const;
    size_t Size() const { return offers_.size(); }

  private:
    std::map<int32_t, ShopOffer> offers_;
};

}  // namespace dh::devserver
