// The presentation effects' classes for scripts and the helpers they share.
#include "lua/bind/effects/EffectsBindings.h"

#include "lua/LuaStack.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

constexpr const char* kChannels[] = {"r", "g", "b", "a"};

}  // namespace

void PushColor(lua_State* L, glm::vec4 color) {
    lua_createtable(L, 0, 4);
    for (int i = 0; i < 4; ++i) {
        Push(L, color[i]);
        lua_setfield(L, -2, kChannels[i]);
    }
}

glm::vec4 CheckColor(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    glm::vec4 color(1);
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, index, kChannels[i]);
        color[i] = static_cast<float>(luaL_optnumber(L, -1, 1));
        lua_pop(L, 1);
    }
    return color;
}

void BindEffects(lua_State* L) {
    BindCardQSkin(L);
    BindMinionVFXDissolve(L);
    BindPvPUIEffectOrder(L);
    BindTimelineCtrl(L);
    BindTimelineBindReceive(L);
}

}  // namespace dh::lua
