// The presentation effects' classes for scripts and the helpers they share.
#include "lua/bind/effects/EffectsBindings.h"

#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

float Channel(lua_State* L, int table, const char* name, float fallback) {
    lua_getfield(L, table, name);
    const float v = static_cast<float>(luaL_optnumber(L, -1, fallback));
    lua_pop(L, 1);
    return v;
}

}  // namespace

glm::vec4 CheckColor(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    const int t = lua_absindex(L, index);
    return {Channel(L, t, "r", 0), Channel(L, t, "g", 0), Channel(L, t, "b", 0),
            Channel(L, t, "a", 1)};
}

void BindEffects(lua_State* L) {
    BindCardQSkin(L);
    BindMinionVFXDissolve(L);
    BindPvPUIEffectOrder(L);
    BindTimelineCtrl(L);
    BindTimelineBindReceive(L);
}

}  // namespace dh::lua
