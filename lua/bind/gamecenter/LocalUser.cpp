// LocalUser: the mini-game user holder (inert here).
#include "gamecenter/LocalUser.h"

#include "core/CoroutineManager.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

int LocalUserInstance(lua_State* L) {
    lua_getglobal(L, "LocalUser");
    return 1;
}
int Init(lua_State*) {
    LocalUser::instance()->Init();
    return 0;
}
int GetDone(lua_State* L) {
    Push(L, LocalUser::instance()->bDone);
    return 1;
}
int SetDone(lua_State* L) {
    LocalUser::instance()->bDone = lua_toboolean(L, 1);
    return 0;
}
template <engine::Routine (LocalUser::*routine)()>
int LocalUserWait(lua_State* L) {
    LocalUser* user = LocalUser::instance();
    PushWait(L, engine::Wait::For(CoroutineManager::StartCoroutine((user->*routine)())));
    return 1;
}
int Dispose(lua_State*) {
    return 0;
}

}  // namespace

void BindLocalUser(lua_State* L) {
    ClassBuilder(L, "LocalUser", "The mini-game user holder (inert here)")
        .StaticProperty("Instance", LocalUserInstance, nullptr, "LocalUser")
        .StaticProperty("bDone", GetDone, SetDone, "boolean")
        .Function("Init", Init, "fun()")
        .Function("RequestWXUserInfo", LocalUserWait<&LocalUser::RequestWXUserInfo>, "fun(): any")
        .Function("RequireWXUserInfoByPrivacy",
                  LocalUserWait<&LocalUser::RequireWXUserInfoByPrivacy>, "fun(): any")
        .Function("Dispose", Dispose, "fun()");
}

}  // namespace dh::lua
