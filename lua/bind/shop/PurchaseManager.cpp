// PurchaseManager: candy purchases and the buy dialog. The class table stands for the
// instance, so operations are called with a dot or a colon.
#include "shop/PurchaseManager.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/sdk/SdkBindings.h"
#include "lua/bind/shop/ShopBindings.h"
#include "shop/ShopItemLookup.h"

namespace dh::lua {
namespace {

// Gives the position of the first real argument. The rest are counted from it as a + 1 and a + 2,
// so one body serves both ways of calling.
int Arg1(lua_State* L) {
    return FirstArg(L, "PurchaseManager");
}
// Looks the global up at each read, so it returns whatever that name holds at the time.
int Instance(lua_State* L) {
    lua_getglobal(L, "PurchaseManager");
    return 1;
}
int32_t IntArg(lua_State* L, int index) {
    return static_cast<int32_t>(luaL_checkinteger(L, index));
}

// (gameItemId, amount, onComplete) or (shopData with its Id, amount, onComplete).
int PurchaseByCandy_PVP(lua_State* L) {
    const int a = Arg1(L);
    // The amount and the callback are checked before the item is looked at; a wrong argument
    // raises its error before any purchase starts.
    const int32_t amount = IntArg(L, a + 1);
    PurchaseManager::OnComplete complete = CompletionArg(L, a + 2);
    // Only Id is read from the table. The entry is looked up again by that id, so changes a script
    // made to its copy, such as another CandyNum, have no effect on the purchase.
    if (lua_istable(L, a)) {
        lua_getfield(L, a, "Id");
        const lua_Integer id = luaL_checkinteger(L, -1);
        lua_pop(L, 1);
        PurchaseManager::Instance().PurchaseByCandy_PVP(
            ShopItemLookup::ShopEntry(static_cast<int32_t>(id)), amount, std::move(complete));
    } else {
        PurchaseManager::Instance().PurchaseByCandy_PVP(IntArg(L, a), amount, std::move(complete));
    }
    return 0;
}
int OpenAutoBuyView(lua_State* L) {
    const int a = Arg1(L);
    // The item must be an id here; unlike PurchaseByCandy_PVP, a shop data table raises an
    // argument error.
    PurchaseManager::Instance().OpenAutoBuyView(IntArg(L, a), IntArg(L, a + 1),
                                                CompletionArg(L, a + 2));
    return 0;
}

}  // namespace

void BindPurchaseManager(lua_State* L) {
    ClassBuilder(L, "PurchaseManager", "Candy purchases and the buy dialog")
        .StaticProperty("Instance", Instance, nullptr, "PurchaseManager")
        .Function("PurchaseByCandy_PVP", PurchaseByCandy_PVP,
                  "fun(item: integer|PurchaseShopData, amount: integer, onComplete?: "
                  "fun(result: integer, entry: PurchaseShopData?))")
        .Function("OpenAutoBuyView", OpenAutoBuyView,
                  "fun(gameItemId: integer, amount: integer, onComplete?: fun(result: integer, "
                  "entry: PurchaseShopData?))");
}

}  // namespace dh::lua
