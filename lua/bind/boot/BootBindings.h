#pragma once
// The boot classes for scripts, one file each.
#include <lua.hpp>

namespace dh::lua {

void BindLuaZip(lua_State* L);
void BindLuaUpdater(lua_State* L);
void BindLuaManagerPVP(lua_State* L);

}  // namespace dh::lua
