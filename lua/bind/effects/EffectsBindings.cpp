// The presentation effects' classes for scripts and the helpers they share.
#include "lua/bind/effects/EffectsBindings.h"

#include "lua/ObjectHandle.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {

glm::vec3 CheckVec3(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    glm::vec3 v{0};
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        lua_getfield(L, index, names[i]);
        v[i] = static_cast<float>(luaL_optnumber(L, -1, 0));
        lua_pop(L, 1);
    }
    return v;
}

void PushVec3(lua_State* L, glm::vec3 v) {
    lua_createtable(L, 0, 3);
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        lua_pushnumber(L, v[i]);
        lua_setfield(L, -2, names[i]);
    }
}

engine::GameObject* ToGameObjectOrOwner(lua_State* L, int index) {
    engine::Object* object = ToObject(L, index);
    if (auto* go = dynamic_cast<engine::GameObject*>(object)) return go;
    if (auto* component = dynamic_cast<engine::Component*>(object))
        return &component->GetGameObject();
    return nullptr;
}

void BindEffects(lua_State* L) {
    BindTween(L);
    BindTweenExtension(L);
    BindCurveAnimMove(L);
    BindUIShopTimerBarAnim(L);
}

}  // namespace dh::lua
