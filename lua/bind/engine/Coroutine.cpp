// Coroutine: Lua coroutines on the routine runner.
#include "lua/ClassBuilder.h"
#include "lua/LuaCoroutine.h"
#include "lua/LuaWait.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

// Starts a Lua function as a routine and returns a wait on it, so that one coroutine can yield
// until another ends. Arguments after the function are counted and passed on: Start(fn, a, b)
// gives nargs 2.
int StartCoroutine(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const int nargs = lua_gettop(L) - 1;
    engine::RoutineHandle handle = StartLuaCoroutine(L, nargs, nullptr);
    PushWait(L, engine::Wait::For(handle));
    return 1;
}

}  // namespace

void BindCoroutine(lua_State* L) {
    ClassBuilder(
        L, "Coroutine",
        "Lua coroutines on the routine runner: yield nothing (next frame), seconds or a Wait")
        .Function("Start", StartCoroutine, "fun(fn: function, ...): Wait");
}

}  // namespace dh::lua
