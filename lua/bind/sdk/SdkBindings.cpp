// The SDK bridge's classes for scripts: TesselSDKEngine (with its events) and the facade it
// hands out, SDKManager with its signals, LoginSDKManager, PlayerPrebWebGL, QuenEventHelper,
// QuenEventField, CommFunc and WXAPIUtility.
#include "lua/bind/sdk/SdkBindings.h"

#include "lua/StubRegistry.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {

std::vector<std::pair<std::string, std::string>> StringPairs(lua_State* L, int index) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!lua_istable(L, index)) return out;
    index = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_isstring(L, -1))
            out.emplace_back(lua_tostring(L, -2), lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    return out;
}

int FirstArg(lua_State* L, const char* className) {
    lua_getglobal(L, className);
    const bool self = lua_rawequal(L, 1, -1);
    lua_pop(L, 1);
    return self ? 2 : 1;
}

void BindSdk(lua_State* L) {
    StubRegistry& stubs = StubRegistry::Instance();
    stubs.BeginValueType("SdkEvent", "An event of the SDK bridge");
    stubs.AddMember("SdkEvent", "Add", "fun(self: SdkEvent, fn: function)");
    stubs.AddMember("SdkEvent", "Remove", "fun(self: SdkEvent, fn: function)");
    BindTesselSDK(L);
    BindTesselSDKEngine(L);
    BindSDKManager(L);
    BindLoginSDKManager(L);
    BindPlayerPrebWebGL(L);
    BindQuenEventHelper(L);
    BindQuenEventField(L);
    BindPayCompleteSignal(L);
    BindLoginStateChangeSignal(L);
    BindCommFunc(L);
    BindWXAPIUtility(L);
}

}  // namespace dh::lua
