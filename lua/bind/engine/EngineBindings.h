#pragma once
// The engine's classes for scripts, one file each.
#include <lua.hpp>
#include <memory>

namespace dh::engine {
class Material;
}

namespace dh::lua {

void BindApplication(lua_State* L);
void BindTime(lua_State* L);
void BindGameObject(lua_State* L);
void BindWait(lua_State* L);
void BindCoroutine(lua_State* L);
void BindInput(lua_State* L);
void BindGraphic(lua_State* L);
void BindMaterial(lua_State* L);

// A material value, or nil for none.
void PushMaterial(lua_State* L, std::shared_ptr<engine::Material> material);

}  // namespace dh::lua
