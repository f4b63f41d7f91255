// Wait: the awaitables a coroutine yields on the routine runner.
#include "engine/core/Routine.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaRef.h"
#include "lua/LuaWait.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

int NextFrame(lua_State* L) {
    PushWait(L, engine::Wait::NextFrame());
    return 1;
}
int EndOfFrame(lua_State* L) {
    PushWait(L, engine::Wait::EndOfFrame());
    return 1;
}
int Seconds(lua_State* L) {
    PushWait(L, engine::Wait::Seconds(static_cast<float>(luaL_checknumber(L, 1))));
    return 1;
}
int SecondsRealtime(lua_State* L) {
    PushWait(L, engine::Wait::SecondsRealtime(static_cast<float>(luaL_checknumber(L, 1))));
    return 1;
}
// Until(fn): waits until fn() returns true. An error in fn ends the wait (logged).
int Until(lua_State* L) {
    // The type check comes first because it can raise, and no C++ object of this function exists
    // yet at that point.
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Drops extra arguments so that the function is on top, where LuaRef::Pop takes it: Until(fn,
    // 5) would otherwise store the 5.
    lua_settop(L, 1);
    LuaRef predicate = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    PushWait(L, engine::Wait::Until([predicate] {
                 lua_State* main = predicate.MainState();
                 // With no main state there is nothing left to call, so the wait ends instead of
                 // holding its coroutine forever.
                 if (!main) return true;
                 predicate.Push(main);
                 if (auto error = ProtectedCall(main, 0, 1)) {
                     LogLuaError("Wait.Until err : ", *error);
                     return true;
                 }
                 // Lua truth decides: nil and false keep waiting, while any other result, 0
                 // included, ends the wait. The result has to be popped because this lambda can
                 // run many times on the same stack.
                 const bool done = lua_toboolean(main, -1);
                 lua_pop(main, 1);
                 return done;
             }));
    return 1;
}

}  // namespace

void BindWait(lua_State* L) {
    ClassBuilder(L, "Wait", "Awaitables for coroutine.yield inside Coroutine.Start")
        .Function("NextFrame", NextFrame, "fun(): Wait")
        .Function("EndOfFrame", EndOfFrame, "fun(): Wait")
        .Function("Seconds", Seconds, "fun(seconds: number): Wait")
        .Function("SecondsRealtime", SecondsRealtime, "fun(seconds: number): Wait")
        .Function("Until", Until, "fun(predicate: fun(): boolean): Wait");
}

}  // namespace dh::lua
