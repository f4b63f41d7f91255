#pragma once
// The SDK bridge's classes for scripts, one file each, and the event objects they share.
#include <lua.hpp>
#include <string>
#include <vector>

#include "core/Handler.h"
#include "core/Signal.h"
#include "lua/CallGuard.h"
#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"

namespace dh::lua {

void BindTesselSDKEngine(lua_State* L);
void BindTesselSDK(lua_State* L);
void BindSDKManager(lua_State* L);
void BindLoginSDKManager(lua_State* L);
void BindPlayerPrebWebGL(lua_State* L);
void BindQuenEventHelper(lua_State* L);
void BindQuenEventField(lua_State* L);
void BindPayCompleteSignal(lua_State* L);
void BindLoginStateChangeSignal(lua_State* L);
void BindCommFunc(lua_State* L);
void BindWXAPIUtility(lua_State* L);

// The first argument after `self` when a static function is called with a colon on the class
// table (Class.Instance:Method(...), where Instance is the class table itself).
int FirstArg(lua_State* L, const char* className);

// Name/value pairs from a Lua table of string keys and values (in the table's traversal order).
std::vector<std::pair<std::string, std::string>> StringPairs(lua_State* L, int index);

// An event object for scripts: a table with Add(fn) and Remove(fn) reaching the handler list
// `List()` returns; a script function is its own identity.
template <auto List, class... A>
int SdkEventAdd(lua_State* L) {
    luaL_checktype(L, -1, LUA_TFUNCTION);
    const void* key = lua_topointer(L, -1);
    lua_pushvalue(L, -1);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    List().Append(Handler<A...>::Keyed(key, [fn](A... args) {
        lua_State* main = fn.MainState();
        if (!main) return;
        fn.Push(main);
        (Push(main, args), ...);
        if (auto error = ProtectedCall(main, sizeof...(A), 0))
            LogLuaError("SDK event handler err : ", *error);
    }));
    return 0;
}
template <auto List, class... A>
int SdkEventRemove(lua_State* L) {
    luaL_checktype(L, -1, LUA_TFUNCTION);
    List().RemoveLast(Handler<A...>::Keyed(lua_topointer(L, -1), {}));
    return 0;
}
template <auto List, class... A>
int SdkEventObject(lua_State* L) {
    lua_createtable(L, 0, 2);
    PushGuarded(L, SdkEventAdd<List, A...>);
    lua_setfield(L, -2, "Add");
    PushGuarded(L, SdkEventRemove<List, A...>);
    lua_setfield(L, -2, "Remove");
    return 1;
}

}  // namespace dh::lua
