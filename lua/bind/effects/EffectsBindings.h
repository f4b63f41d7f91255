#pragma once
// The presentation effects' classes for scripts, one file each, and what they share.
#include <glm/vec4.hpp>
#include <lua.hpp>

namespace dh::lua {

void BindCardQSkin(lua_State* L);
void BindMinionVFXDissolve(lua_State* L);
void BindPvPUIEffectOrder(lua_State* L);
void BindTimelineCtrl(lua_State* L);
void BindTimelineBindReceive(lua_State* L);

// Colours as {r = , g = , b = , a = } (a missing channel reads 1).
void PushColor(lua_State* L, glm::vec4 color);
glm::vec4 CheckColor(lua_State* L, int index);

}  // namespace dh::lua
