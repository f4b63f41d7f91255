/*
 * Drives a Lua thread from an engine routine. StartLuaCoroutine moves the function and its
 * arguments onto a new thread and anchors that thread in the registry. RunThread resumes it, turns
 * what it yields into an engine wait, and repeats until the function returns, fails or yields
 * something that gives no wait.
 */
#include "lua/LuaCoroutine.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "lua/LuaRef.h"
#include "lua/LuaWait.h"

namespace dh::lua {
namespace {

LuaError ErrorOf(lua_State* main, lua_State* co) {
    return LuaError{ToDisplayString(co, -1), Traceback(main, co, 0)};
}

engine::Routine RunThread(LuaRef thread, lua_State* co, int nargs, CoroutineErrorFn onError) {
    for (;;) {
        EnvCore* core = thread.Core();
        if (!thread.Alive()) co_return;  // the environment closed while we waited
        int nresults = 0;
        ++core->callDepth;
        const int status = lua_resume(co, nullptr, nargs, &nresults);
        --core->callDepth;
        // Only the first resume passes arguments; after later ones the Lua yield returns nothing.
        nargs = 0;
        if (status == LUA_OK) {
            lua_settop(co, 0);
            co_return;
        }
        if (status != LUA_YIELD) {
            onError(ErrorOf(core->L, co));
            co_return;
        }
        std::string error;
        // The index is that of the first yielded value: three values on the stack with nresults 2
        // give 2.
        std::optional<engine::Wait> wait =
            nresults == 0 ? engine::Wait::NextFrame()
                          : WaitFromYield(co, lua_gettop(co) - nresults + 1, error);
        lua_settop(co, 0);
        if (!wait) {
            onError(LuaError{error, ""});
            co_return;
        }
        co_await *wait;
    }
}

}  // namespace

engine::RoutineHandle StartLuaCoroutine(lua_State* L, int nargs, const engine::Object* owner,
                                        CoroutineErrorFn onError) {
    if (!onError) {
        onError = [](const LuaError& e) { LogLuaError("Lua coroutine error : ", e); };
    }
    EnvCore* core = EnvCore::Of(L);
    lua_State* co = lua_newthread(L);
    // With two arguments the index is -4; the move then takes three values and leaves the thread
    // on top for LuaRef::Pop.
    lua_insert(L, -(nargs + 2));  // thread below the function and its arguments
    lua_xmove(L, co, nargs + 1);  // function and arguments onto the thread
    LuaRef thread = LuaRef::Pop(core->shared_from_this(), L);
    return engine::Engine::Current().Routines().Start(
        RunThread(std::move(thread), co, nargs, std::move(onError)), owner);
}

}  // namespace dh::lua
