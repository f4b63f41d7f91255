#pragma once
// The core services' classes for scripts, one file each.
#include <lua.hpp>

namespace dh::lua {

void BindApplicationPauseSignal(lua_State* L);
void BindGameUtility(lua_State* L);
void BindEngineObjectExtention(lua_State* L);
void BindTimeMgr(lua_State* L);
void BindSettings(lua_State* L);

}  // namespace dh::lua
