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

// {r, g, b, a} at `index` (missing channels 0, alpha 1).
glm::vec4 CheckColor(lua_State* L, int index);

}  // namespace dh::lua
