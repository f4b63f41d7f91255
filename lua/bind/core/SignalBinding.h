#pragma once
// A signal class for scripts: Signal:Add(fn) / Signal:Remove(fn) on the one shared instance of
// S; a script function is its own identity.
#include <lua.hpp>

#include "core/Signal.h"
#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"

namespace dh::lua {

template <class S, class... A>
int SignalAdd(lua_State* L) {
    luaL_checktype(L, -1, LUA_TFUNCTION);
    const void* key = lua_topointer(L, -1);
    lua_pushvalue(L, -1);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    SignalFactory::Create<S>().AddListener(Handler<A...>::Keyed(key, [fn](A... args) {
        lua_State* main = fn.MainState();
        if (!main) return;
        fn.Push(main);
        (Push(main, args), ...);
        if (auto error = ProtectedCall(main, sizeof...(A), 0))
            LogLuaError("signal handler err : ", *error);
    }));
    return 0;
}

template <class S, class... A>
int SignalRemove(lua_State* L) {
    luaL_checktype(L, -1, LUA_TFUNCTION);
    SignalFactory::Create<S>().RemoveListener(Handler<A...>::Keyed(lua_topointer(L, -1), {}));
    return 0;
}

}  // namespace dh::lua
