// The shop's classes for scripts: PurchaseManager, PurchaseUtils and PurchasePrice.
#include "lua/bind/shop/ShopBindings.h"

#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaHandler.h"
#include "lua/LuaStack.h"
#include "lua/StubRegistry.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {

// Pushes exactly one value in both cases, which the argument count in CompletionArg's protected
// call relies on. Changes a script makes to the table do not reach the entry.
void PushShopData(lua_State* L, const PurchaseShopData* data) {
    if (!data) {
        lua_pushnil(L);
        return;
    }
    lua_createtable(L, 0, 5);
    Push(L, data->Id);
    lua_setfield(L, -2, "Id");
    Push(L, data->Name);
    lua_setfield(L, -2, "Name");
    Push(L, data->ProductId);
    lua_setfield(L, -2, "ProductId");
    Push(L, data->CandyNum);
    lua_setfield(L, -2, "CandyNum");
    Push(L, data->OwnerType);
    lua_setfield(L, -2, "OwnerType");
}

PurchaseManager::OnComplete CompletionArg(lua_State* L, int index) {
    luaL_argexpected(L, lua_isnoneornil(L, index) || lua_isfunction(L, index), index,
                     "function or nil");
    // An empty completion, not one that does nothing, stands for nil.
    if (lua_isnoneornil(L, index)) return nullptr;
    lua_pushvalue(L, index);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    return [fn](int32_t result, PurchaseShopData* entry) {
        // The completion may run after the calling coroutine has ended, so it uses the main state
        // instead of the `L` of the call. Without a main state it does nothing.
        lua_State* main = fn.MainState();
        if (!main) return;
        // The function goes first, then its two arguments in order, as a Lua call expects.
        fn.Push(main);
        Push(main, result);
        PushShopData(main, entry);
        if (auto error = ProtectedCall(main, 2, 0))
            LogLuaError("PurchaseManager onComplete: ", *error);
    };
}

void BindShop(lua_State* L) {
    StubRegistry& stubs = StubRegistry::Instance();
    stubs.BeginValueType("PurchaseShopData", "A shop entry (a copy)");
    // These names and types describe what PushShopData writes, so the two must change together.
    for (const char* field : {"Id", "CandyNum", "OwnerType"})
        stubs.AddMember("PurchaseShopData", field, "integer");
    for (const char* field : {"Name", "ProductId"})
        stubs.AddMember("PurchaseShopData", field, "string");
    BindPurchaseManager(L);
    BindPurchaseUtils(L);
    BindPurchasePrice(L);
}

}  // namespace dh::lua
