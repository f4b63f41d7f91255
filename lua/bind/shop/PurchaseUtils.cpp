// PurchaseUtils: the store's SKU cache, table prices in hundredths and the jump to an item's
// shop entry. SKU details are tables {productId = {price = "...", ...}}.
#include "shop/PurchaseUtils.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"
#include "lua/bind/sdk/SdkBindings.h"
#include "lua/bind/shop/ShopBindings.h"

namespace dh::lua {
namespace {

// The bound is checked before the cast, so 4 raises an argument error instead of becoming an enum
// value without a name.
CurrencyEnum CurrencyArg(lua_State* L, int index) {
    const lua_Integer c = luaL_checkinteger(L, index);
    luaL_argcheck(L, c >= 0 && c <= 3, index, "a PurchasePrice.CurrencyEnum value");
    return static_cast<CurrencyEnum>(c);
}

// Copies the nested Lua table into C++ maps. `index` must be counted from the bottom, since the
// traversal keeps its key and value on top of the stack.
PurchaseUtils::SkuDetails SkusArg(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    PurchaseUtils::SkuDetails skus;
    // A nil key tells lua_next to start with the first pair.
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // The type is tested before lua_tostring because that call would turn a number key into
        // text in place and confuse lua_next. Entries under keys that are not strings are skipped.
        if (lua_type(L, -2) == LUA_TSTRING) {
            // The entry is created before its pairs are read, so a product with an empty table is
            // kept with no details.
            PurchaseUtils::SkuDetail& detail = skus[lua_tostring(L, -2)];
            for (auto& [key, value] : StringPairs(L, -1)) detail[key] = value;
        }
        // Removes the value but leaves the key, which lua_next needs to find the following pair.
        lua_pop(L, 1);
    }
    return skus;
}

// The reverse of SkusArg: each inner table is filled on top of the outer one and then stored under
// its product id. Exactly one new table is left on the stack.
void PushSkus(lua_State* L, const PurchaseUtils::SkuDetails& skus) {
    lua_createtable(L, 0, static_cast<int>(skus.size()));
    for (const auto& [id, detail] : skus) {
        lua_createtable(L, 0, static_cast<int>(detail.size()));
        for (const auto& [key, value] : detail) {
            Push(L, value);
            lua_setfield(L, -2, key.c_str());
        }
        lua_setfield(L, -2, id.c_str());
    }
}

int JumpToShop(lua_State* L) {
    PurchaseUtils::JumpToShop(static_cast<int32_t>(luaL_checkinteger(L, 1)));
    return 0;
}
int GetSKUByProducts(lua_State* L) {
    PushSkus(L, PurchaseUtils::GetSKUByProducts(StringList(L, 1)));
    return 1;
}
// ok, currency, price
int GetSkuCurrency(lua_State* L) {
    // Both texts start empty and are filled by the call below, so that call has to come before
    // they are pushed. Three values go back even when the first is false.
    std::string currency, price;
    Push(L, PurchaseUtils::GetSkuCurrency(std::string(CheckString(L, 1)), currency, price));
    Push(L, currency);
    Push(L, price);
    return 3;
}
int SetSkuCache(lua_State* L) {
    PurchaseUtils::SetSkuCache(SkusArg(L, 1));
    return 0;
}
// ok, text
int TryGetProductShowText(lua_State* L) {
    std::string text;
    // Pushed first to be the first result; the text follows in either case, so scripts should test
    // the boolean and not the text for nil.
    Push(L, PurchaseUtils::TryGetProductShowText(std::string(CheckString(L, 1)), text));
    Push(L, text);
    return 2;
}
int GetPrice(lua_State* L) {
    Push(L, PurchaseUtils::GetPrice(std::string(CheckString(L, 1)), CurrencyArg(L, 2)));
    return 1;
}
int GetPriceTo100(lua_State* L) {
    // Takes the price itself and no product id, so no table or store entry is named here.
    Push(L, PurchaseUtils::GetPriceTo100(static_cast<float>(luaL_checknumber(L, 1))));
    return 1;
}
int GetPricePercent(lua_State* L) {
    // Takes the same product id and currency as GetPrice, but is described to scripts as an
    // integer result instead of a number.
    Push(L, PurchaseUtils::GetPricePercent(std::string(CheckString(L, 1)), CurrencyArg(L, 2)));
    return 1;
}

}  // namespace

void BindPurchaseUtils(lua_State* L) {
    ClassBuilder(L, "PurchaseUtils", "Store and table prices of real-money products")
        .Function("JumpToShop", JumpToShop, "fun(gameItemId: integer)")
        .Function("GetSKUByProducts", GetSKUByProducts,
                  "fun(productIds: string[]): table<string, table<string, string>>")
        .Function("GetSkuCurrency", GetSkuCurrency,
                  "fun(productId: string): boolean, string, string")
        .Function("SetSkuCache", SetSkuCache, "fun(skus: table<string, table<string, string>>)")
        .Function("TryGetProductShowText", TryGetProductShowText,
                  "fun(productId: string): boolean, string")
        .Function("GetPrice", GetPrice, "fun(productId: string, currency: integer): number")
        .Function("GetPriceTo100", GetPriceTo100, "fun(price: number): integer")
        .Function("GetPricePercent", GetPricePercent,
                  "fun(productId: string, currency: integer): integer");
}

}  // namespace dh::lua
