// UserInfo: the player's language and the device clock.
#include "gamecenter/UserInfo.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

// Lets scripts read UserInfo as plain fields, each backed by a small getter that BindUserInfo
// installs. Reading Instance gives back the global class table, so UserInfo.Instance.Langue and
// UserInfo.Langue end in the same getter. The getters ask the native side on each call and cache
// nothing here. Langue is the one field with a setter.
int UserInfoInstance(lua_State* L) {
    lua_getglobal(L, "UserInfo");
    return 1;
}
int GetLangue(lua_State* L) {
    Push(L, UserInfo::Instance().Langue());
    return 1;
}
int SetLangue(lua_State* L) {
    // The new value sits at index 1, with no class table ahead of it. The explicit std::string
    // makes an owning copy of the script's text.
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

// The string's address is the template argument, so each code gets its own plain lua_CFunction
// without an upvalue. The string is read when the getter runs, not when it is bound.
template <const std::string* code>
int LanguageCode(lua_State* L) {
    Push(L, *code);
    return 1;
}

}  // namespace

void BindUserInfo(lua_State* L) {
    ClassBuilder(L, "UserInfo", "The player's language and the device clock")
        .StaticProperty("Instance", UserInfoInstance, nullptr, "UserInfo")
        .StaticProperty("Langue", GetLangue, SetLangue, "string")
        .StaticProperty("TimeStamp", TimeStamp, nullptr, "integer")
        .StaticProperty("UsedTime", UsedTime, nullptr, "integer")
        .StaticProperty("Language_CN", LanguageCode<&UserInfo::Language_CN>, nullptr, "string")
        .StaticProperty("Language_TW", LanguageCode<&UserInfo::Language_TW>, nullptr, "string")
        .StaticProperty("Language_EN", LanguageCode<&UserInfo::Language_EN>, nullptr, "string")
        .StaticProperty("Language_RU", LanguageCode<&UserInfo::Language_RU>, nullptr, "string")
        .StaticProperty("Language_KO", LanguageCode<&UserInfo::Language_KO>, nullptr, "string")
        .StaticProperty("Language_JP", LanguageCode<&UserInfo::Language_JP>, nullptr, "string")
        .StaticProperty("Language_PTBR", LanguageCode<&UserInfo::Language_PTBR>, nullptr, "string")
        .StaticProperty("Language_DE", LanguageCode<&UserInfo::Language_DE>, nullptr, "string")
        .StaticProperty("Language_ES", LanguageCode<&UserInfo::Language_ES>, nullptr, "string")
        .StaticProperty("Language_IND", LanguageCode<&UserInfo::Language_IND>, nullptr, "string");
}

}  // namespace dh::lua
