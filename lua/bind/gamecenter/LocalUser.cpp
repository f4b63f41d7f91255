// LocalUser: the mini-game user holder (inert here). Its events are objects with
// :Add(fn) / :Remove(fn); a script function is its own identity.
#include "gamecenter/LocalUser.h"

#include "core/CoroutineManager.h"
#include "lua/CallGuard.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/StubRegistry.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

// Lets scripts reach the single LocalUser holder through its class table, so the functions here
// read no self argument. Plain calls and the bDone flag go straight to the holder, and the two
// user-info requests start a coroutine and hand the script a wait for it. The two events are
// exposed as small tables whose Add and Remove register or drop a Lua function in the holder's C++
// event. When such an event fires, the stored function is called on the Lua main state and an
// error in it is logged.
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
// The new value is argument 1, not 2, because a static property setter gets no self.
int SetDone(lua_State* L) {
    LocalUser::instance()->bDone = lua_toboolean(L, 1);
    return 0;
}
// One template serves both requests: the coroutine is already started when the script receives the
// wait object, so ignoring the result does not stop it.
template <engine::Routine (LocalUser::*routine)()>
int LocalUserWait(lua_State* L) {
    LocalUser* user = LocalUser::instance();
    PushWait(L, engine::Wait::For(CoroutineManager::StartCoroutine((user->*routine)())));
    return 1;
}
int Dispose(lua_State*) {
    return 0;
}

template <auto event, class... A>
int EventAdd(lua_State* L) {
    // Index -1 takes the last argument, so event:Add(fn) and event.Add(fn) both find the function.
    luaL_checktype(L, -1, LUA_TFUNCTION);
    // The function's address is the listener's key; Remove must therefore get the same function
    // value, as a second literal with the same text has another address.
    const void* key = lua_topointer(L, -1);
    lua_pushvalue(L, -1);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    (LocalUser::instance()->*event).AddListener(Handler<A...>::Keyed(key, [fn](A... args) {
        lua_State* main = fn.MainState();
        if (!main) return;
        // The function goes below its arguments, which the fold pushes left to right; UpdateRank
        // passes three and WxUserInfoAction two.
        fn.Push(main);
        (Push(main, args), ...);
        if (auto error = ProtectedCall(main, sizeof...(A), 0))
            LogLuaError("LocalUser event handler err : ", *error);
    }));
    return 0;
}
template <auto event, class... A>
int EventRemove(lua_State* L) {
    // The key alone identifies the listener, so an empty handler is enough here.
    luaL_checktype(L, -1, LUA_TFUNCTION);
    (LocalUser::instance()->*event).RemoveListener(Handler<A...>::Keyed(lua_topointer(L, -1), {}));
    return 0;
}
// The event object: a table whose Add and Remove reach the event of the current holder.
template <auto event, class... A>
int EventObject(lua_State* L) {
    // Every read of the property builds a new table, yet a function added through one can be
    // removed through another, since the listeners live in the holder.
    lua_createtable(L, 0, 2);
    PushGuarded(L, EventAdd<event, A...>);
    lua_setfield(L, -2, "Add");
    PushGuarded(L, EventRemove<event, A...>);
    lua_setfield(L, -2, "Remove");
    return 1;
}

}  // namespace

void BindLocalUser(lua_State* L) {
    StubRegistry& stubs = StubRegistry::Instance();
    stubs.BeginValueType("LocalUserEvent", "An event of LocalUser");
    stubs.AddMember("LocalUserEvent", "Add", "fun(self: LocalUserEvent, fn: function)");
    stubs.AddMember("LocalUserEvent", "Remove", "fun(self: LocalUserEvent, fn: function)");
    ClassBuilder(L, "LocalUser", "The mini-game user holder (inert here)")
        .StaticProperty("Instance", LocalUserInstance, nullptr, "LocalUser")
        .StaticProperty("bDone", GetDone, SetDone, "boolean")
        .Function("Init", Init, "fun()")
        .Function("RequestWXUserInfo", LocalUserWait<&LocalUser::RequestWXUserInfo>, "fun(): any")
        .Function("RequireWXUserInfoByPrivacy",
                  LocalUserWait<&LocalUser::RequireWXUserInfoByPrivacy>, "fun(): any")
        .Function("Dispose", Dispose, "fun()")
        .StaticProperty("UpdateRank",
                        EventObject<&LocalUser::UpdateRank, int32_t, std::string, int32_t>, nullptr,
                        "LocalUserEvent")
        .StaticProperty("WxUserInfoAction",
                        EventObject<&LocalUser::WxUserInfoAction, std::string, std::string>,
                        nullptr, "LocalUserEvent");
}

}  // namespace dh::lua
