// TesselSDK: the SDK facade scripts receive from TesselSDKEngine.Instance.
#include "sdk/TesselSDK.h"

#include "lua/ClassBuilder.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/sdk/SdkBindings.h"

namespace dh::lua {
namespace {

// Binds the facade as an object with methods: index 1 holds the object, which Sdk checks and
// unwraps, and the script's own arguments start at 2. Each wrapper converts its arguments,
// forwards one call and pushes a result if there is one.
TesselSDK& Sdk(lua_State* L) {
    return *CheckObject<TesselSDK>(L, 1, "TesselSDK");
}
// Absent or nil gives "", a number is turned into text, and other types raise a Lua error.
std::string Arg(lua_State* L, int index) {
    return std::string(luaL_optstring(L, index, ""));
}

int Login(lua_State* L) {
    // Lua truth applies to the flag: nil and false are false, but 0 is true.
    Sdk(L).Login(lua_toboolean(L, 2), Arg(L, 3));
    return 0;
}
int IsLogined(lua_State* L) {
    Push(L, Sdk(L).IsLogined());
    return 1;
}
int GetUserInfo(lua_State* L) {
    Push(L, Sdk(L).GetUserInfo());
    return 1;
}
int SwitchUser(lua_State* L) {
    Sdk(L).SwitchUser();
    return 0;
}
int GetPlatformId(lua_State* L) {
    Push(L, Sdk(L).GetPlatformId());
    return 1;
}
int Pay(lua_State* L) {
    // The price at index 5 is the one required argument; a missing exchange rate becomes 1 and
    // missing texts become "".
    Sdk(L).Pay(TesselPayInfo(Arg(L, 2), Arg(L, 3), Arg(L, 4),
                             static_cast<int32_t>(luaL_checkinteger(L, 5)),
                             static_cast<int32_t>(luaL_optinteger(L, 6, 1)), Arg(L, 7)));
    return 0;
}
int LoginOkKorvane(lua_State* L) {
    // The table at index 7 may be left out, which sends an empty list. Otherwise pairs arrive in
    // Lua's traversal order, which is unspecified, and entries whose key is not a string are
    // skipped.
    Sdk(L).LoginOkKorvane(Arg(L, 2), Arg(L, 3), Arg(L, 4), Arg(L, 5), Arg(L, 6), StringPairs(L, 7));
    return 0;
}
int CallFunction(lua_State* L) {
    Push(L, Sdk(L).CallFunction(Arg(L, 2), StringPairs(L, 3)));
    return 1;
}
int OnQuenEvent(lua_State* L) {
    // Leaving out the last two arguments sends 0 and false.
    Sdk(L).OnQuenEvent(Arg(L, 2), Arg(L, 3), Arg(L, 4),
                       static_cast<int32_t>(luaL_optinteger(L, 5, 0)), lua_toboolean(L, 6));
    return 0;
}

}  // namespace

void BindTesselSDK(lua_State* L) {
    ClassBuilder(L, "TesselSDK", "The platform SDK facade (from TesselSDKEngine.Instance)")
        .Method("Login", Login, "fun(isAutologin: boolean, extra: string)")
        .Method("IsLogined", IsLogined, "fun(): boolean")
        .Method("GetUserInfo", GetUserInfo, "fun(): string")
        .Method("SwitchUser", SwitchUser, "fun()")
        .Method("GetPlatformId", GetPlatformId, "fun(): integer")
        .Method(
            "Pay", Pay,
            "fun(zoneId: string, productId: string, productName: string, productPrice: integer, "
            "exchangeRate: integer, extra: string)")
        .Method("LoginOkKorvane", LoginOkKorvane,
                "fun(roleId: string, roleName: string, roleLevel: string, zoneId: string, "
                "zoneName: string, "
                "maps: table<string, string>?)")
        .Method("CallFunction", CallFunction,
                "fun(functionName: string, maps: table<string, string>?): boolean")
        .Method("OnQuenEvent", OnQuenEvent,
                "fun(gameId: string, eventType: string, eventData: string, policyType: integer, "
                "isCollectBaseData: boolean)");
}

}  // namespace dh::lua
