// UserInfo: the player's language and the device clock.
#include "gamecenter/UserInfo.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

int UserInfoInstance(lua_State* L) {
    lua_getglobal(L, "UserInfo");
    return 1;
}
int GetLangue(lua_State* L) {
    Push(L, UserInfo::Instance().Langue());
    return 1;
}
int SetLangue(lua_State* L) {
    UserInfo::Instance().SetLangue(std::string(CheckString(L, 1)));
    return 0;
}
int TimeStamp(lua_State* L) {
    Push(L, UserInfo::TimeStamp());
    return 1;
}
int UsedTime(lua_State* L) {
    Push(L, UserInfo::Instance().UsedTime());
    return 1;
}

}  // namespace

void BindUserInfo(lua_State* L) {
    ClassBuilder(L, "UserInfo", "The player's language and the device clock")
        .StaticProperty("Instance", UserInfoInstance, nullptr, "UserInfo")
        .StaticProperty("Langue", GetLangue, SetLangue, "string")
        .StaticProperty("TimeStamp", TimeStamp, nullptr, "integer")
        .StaticProperty("UsedTime", UsedTime, nullptr, "integer");
}

}  // namespace dh::lua
