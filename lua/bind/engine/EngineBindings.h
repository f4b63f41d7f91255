#pragma once
// The engine's classes for scripts, one file each.
#include <lua.hpp>

namespace dh::lua {

void BindApplication(lua_State* L);
void BindTime(lua_State* L);
void BindGameObject(lua_State* L);
void BindWait(lua_State* L);
void BindCoroutine(lua_State* L);
void BindInput(lua_State* L);

}  // namespace dh::lua
