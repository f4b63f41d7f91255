#pragma once
// The presentation effects' classes for scripts, one file each, and what they share: vectors
// as {x, y, z} tables, a transform given as its object or any of its components, and the
// tweens handed back to scripts.
#include <glm/vec3.hpp>
#include <lua.hpp>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace dh::lua {

void BindTween(lua_State* L);
void BindTweenExtension(lua_State* L);
void BindCurveAnimMove(lua_State* L);
void BindUIShopTimerBarAnim(lua_State* L);

// {x, y, z} (missing coordinates 0), else a Lua error naming the argument.
glm::vec3 CheckVec3(lua_State* L, int index);
void PushVec3(lua_State* L, glm::vec3 v);

// The object of a GameObject or component handle at `index`; null for anything else or a
// destroyed object.
engine::GameObject* ToGameObjectOrOwner(lua_State* L, int index);

// A tween seen from Lua: a handle that does nothing once the tween is killed.
struct TweenHandle {
    std::shared_ptr<engine::Tween> tween;
};
void PushTween(lua_State* L, std::shared_ptr<engine::Tween> tween);

}  // namespace dh::lua
