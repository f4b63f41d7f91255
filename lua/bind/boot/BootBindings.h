#pragma once
// The boot classes for scripts, one file each.
#include <lua.hpp>

namespace dh::lua {

void BindLuaZip(lua_State* L);
void BindLuaUpdater(lua_State* L);
void BindLuaManagerPVP(lua_State* L);
void BindLuaEnv(lua_State* L);

class LuaEnv;
// The environment as a LuaEnv value, nil for none.
void PushLuaEnv(lua_State* L, const LuaEnv* env);

}  // namespace dh::lua
