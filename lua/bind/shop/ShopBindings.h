#pragma once
// The shop's classes for scripts, one file each, and the helpers they share. PurchaseManager's
// class table stands for its instance (PurchaseManager.Instance is the table itself).
#include <lua.hpp>

#include "config/PurchaseShopConfig.h"
#include "shop/PurchaseManager.h"

namespace dh::lua {

void BindPurchaseManager(lua_State* L);
void BindPurchaseUtils(lua_State* L);
void BindPurchasePrice(lua_State* L);

// A shop entry as a table copy {Id, Name, ProductId, CandyNum, OwnerType}, nil for none.
void PushShopData(lua_State* L, const PurchaseShopData* data);
// A Lua function (or nil) as a purchase completion: (result, entry); errors in it are logged.
PurchaseManager::OnComplete CompletionArg(lua_State* L, int index);

}  // namespace dh::lua
