// LuaEnv: the Lua host's environment as scripts see it (LuaManagerPVP.Instance:GetLuaEnv()).
// Its globals and chunks are reached from scripts running inside it.
#include "lua/LuaEnv.h"

#include <memory>
#include <stdexcept>

#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/boot/BootBindings.h"

namespace dh::lua {
namespace {

struct LuaEnvRef {
    std::weak_ptr<EnvCore> core;
};
using EnvValue = ValueType<LuaEnvRef>;

// The environment of argument 1 when it is the caller's own, else a Lua error.
void CheckCallersEnv(lua_State* L) {
    std::shared_ptr<EnvCore> core = EnvValue::Check(L, 1).core.lock();
    if (!core || !core->L) throw std::runtime_error("the Lua environment has been disposed");
    if (core.get() != EnvCore::Of(L))
        throw std::runtime_error("the Lua environment belongs to another interpreter");
}

int IsDisposed(lua_State* L) {
    std::shared_ptr<EnvCore> core = EnvValue::Check(L, 1).core.lock();
    Push(L, !core || !core->L);
    return 1;
}
int Global(lua_State* L) {
    CheckCallersEnv(L);
    lua_pushglobaltable(L);
    return 1;
}
// Runs the chunk and returns its results; a syntax or run-time error is a Lua error.
int DoString(lua_State* L) {
    CheckCallersEnv(L);
    const std::string_view chunk = CheckString(L, 2);
    const char* name = luaL_optstring(L, 3, "chunk");
    const int base = lua_gettop(L);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name) != LUA_OK) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

}  // namespace

void PushLuaEnv(lua_State* L, const LuaEnv* env) {
    if (env)
        EnvValue::Push(L, LuaEnvRef{env->Core()});
    else
        lua_pushnil(L);
}

void BindLuaEnv(lua_State* L) {
    EnvValue(L, "LuaEnv", "The Lua host's environment (LuaManagerPVP.Instance:GetLuaEnv())")
        .Field("IsDisposed", IsDisposed, "boolean")
        .Field("Global", Global, "table")
        .Method("DoString", DoString, "fun(chunk: string, chunkName?: string): ...");
}

}  // namespace dh::lua
