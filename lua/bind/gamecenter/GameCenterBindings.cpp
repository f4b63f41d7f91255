// The game-center classes for scripts: Proto (and its Login calls, and SocialProto for
// requests the scripts build themselves), ProtoError, the parsed answers handed to data
// callbacks, WebRequest, LoginToPVEServer, UserInfo, LocalUser and the candy count.
#include "lua/bind/gamecenter/GameCenterBindings.h"

#include "boot/LuaManagerPVP.h"
#include "gamecenter/GameItemMgr.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {

int First(lua_State* L, const char* className) {
    lua_getglobal(L, className);
    const bool self = lua_rawequal(L, 1, -1);
    lua_pop(L, 1);
    return self ? 2 : 1;
}

std::string OptString(lua_State* L, int index) {
    size_t size = 0;
    const char* s = lua_isstring(L, index) ? lua_tolstring(L, index, &size) : nullptr;
    return s ? std::string(s, size) : std::string();
}

std::vector<std::string> StringList(lua_State* L, int index) {
    std::vector<std::string> out;
    if (!lua_istable(L, index)) return out;
    const lua_Integer n = luaL_len(L, index);
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_geti(L, index, i);
        out.push_back(OptString(L, -1));
        lua_pop(L, 1);
    }
    return out;
}

void BindGameCenter(lua_State* L) {
    BindProtoResponseParse(L);
    BindProtoError(L);
    BindProtoLogin(L);
    BindProtoPurchase(L);
    BindProto(L);
    BindWebRequest(L);
    BindLoginToPVEServer(L);
    BindUserInfo(L);
    BindLocalUser(L);
    BindLoginDataExtension(L);
    // The item store tells the scripts through the Lua host.
    GameItemMgr::SetScriptCall([](std::string_view function, std::string_view args) {
        if (LuaManagerPVP* host = LuaManagerPVP::Instance())
            host->TrellCallLua(std::string(function), std::string(args));
    });
}

}  // namespace dh::lua
