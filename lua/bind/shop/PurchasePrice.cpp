// PurchasePrice: currency conversion and the price shown in yuan; PurchasePrice.CurrencyEnum
// holds the currencies (USD 0, CNY 1, INR 2, KRW 3).
#include "shop/PurchasePrice.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/shop/ShopBindings.h"

namespace dh::lua {
namespace {

// Raises a Lua argument error for numbers outside 0 to 3, so -1 or 4 never becomes an enum value.
// A new currency needs a higher bound here and a new entry in Currencies.
PurchasePrice::CurrencyEnum CurrencyArg(lua_State* L, int index) {
    const lua_Integer c = luaL_checkinteger(L, index);
    luaL_argcheck(L, c >= 0 && c <= 3, index, "a PurchasePrice.CurrencyEnum value");
    return static_cast<PurchasePrice::CurrencyEnum>(c);
}

int GetShowPrice(lua_State* L) {
    // Lua numbers are doubles; the cast to float keeps about seven significant digits.
    Push(L, PurchasePrice::GetShowPrice(static_cast<float>(luaL_checknumber(L, 1))));
    return 1;
}
int Translate(lua_State* L) {
    // Argument 2 is the currency the price is in and argument 3 the one wanted; swapping them
    // converts the other way.
    Push(L, PurchasePrice::Translate(static_cast<float>(luaL_checknumber(L, 1)), CurrencyArg(L, 2),
                                     CurrencyArg(L, 3)));
    return 1;
}
// A plain C function cannot carry a value with it, so the constant is a template argument and each
// one gets its own getter.
template <float Value>
int FloatConstant(lua_State* L) {
    Push(L, Value);
    return 1;
}
// Each call builds a new table, so a script that changes the one it got does not alter the next.
int Currencies(lua_State* L) {
    lua_createtable(L, 0, 4);
    const std::pair<const char*, PurchasePrice::CurrencyEnum> values[] = {
        {"USD", CurrencyEnum::USD},
        {"CNY", CurrencyEnum::CNY},
        {"INR", CurrencyEnum::INR},
        {"KRW", CurrencyEnum::KRW}};
    for (const auto& [name, value] : values) {
        // Pushed as a plain integer, the form CurrencyArg accepts back from scripts.
        Push(L, static_cast<int32_t>(value));
        lua_setfield(L, -2, name);
    }
    return 1;
}

}  // namespace

void BindPurchasePrice(lua_State* L) {
    ClassBuilder(L, "PurchasePrice", "Currency conversion and the price shown in yuan")
        .Function("GetShowPrice", GetShowPrice, "fun(usprice: number): string")
        .Function("Translate", Translate,
                  "fun(price: number, source: integer, to: integer): number")
        .StaticProperty("CurrencyEnum", Currencies, nullptr,
                        "{USD: integer, CNY: integer, INR: integer, KRW: integer}")
        .StaticProperty("PumpkinPrice", FloatConstant<PurchasePrice::PumpkinPrice>, nullptr,
                        "number")
        .StaticProperty("SinglePrice", FloatConstant<PurchasePrice::SinglePrice>, nullptr, "number")
        .StaticProperty("ConcessionalRate", FloatConstant<PurchasePrice::ConcessionalRate>, nullptr,
                        "number")
        .StaticProperty("TestRate", FloatConstant<PurchasePrice::TestRate>, nullptr, "number")
        .Constant("PlatformSeaOppo", PurchasePrice::PlatformSeaOppo);
}

}  // namespace dh::lua
