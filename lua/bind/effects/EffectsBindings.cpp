// The presentation effects' classes for scripts and the helpers they share.
#include "lua/bind/effects/EffectsBindings.h"

#include "lua/ValueType.h"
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

void PushTexture(lua_State* L, std::shared_ptr<engine::Texture2D> texture) {
    if (!texture) {
        lua_pushnil(L);
        return;
    }
    ValueType<TextureValue>::Push(L, TextureValue{std::move(texture)});
}

const std::shared_ptr<engine::Texture2D>& CheckTexture(lua_State* L, int index) {
    return ValueType<TextureValue>::Check(L, index).texture;
}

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
    BindTexture2D(L);
    BindCapturePng(L);
    BindDownImage(L);
    BindCreateQR(L);
    BindQRCodeUtils(L);
    BindQRCodeScan(L);
}

}  // namespace dh::lua
