// The presentation effects' classes for scripts and the helpers they share.
#include "lua/bind/effects/EffectsBindings.h"

#include "lua/ObjectHandle.h"
#include "lua/ValueType.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

// Converts textures, colours, vectors and object handles between Lua and C++ for the effect
// classes, and registers those classes in one place. The Check functions raise a Lua error for a
// wrong type and fill in missing table fields with defaults, while the Push functions leave one
// value on the stack. Colours and vectors are copied, but textures stay shared through their
// pointer.
float Channel(lua_State* L, int table, const char* name, float fallback) {
    lua_getfield(L, table, name);
    const float v = static_cast<float>(luaL_optnumber(L, -1, fallback));
    lua_pop(L, 1);
    return v;
}

}  // namespace

void PushTexture(lua_State* L, std::shared_ptr<engine::Texture2D> texture) {
    // Null becomes nil, so a script can test the result and no texture value without a texture is
    // made here.
    if (!texture) {
        lua_pushnil(L);
        return;
    }
    ValueType<TextureValue>::Push(L, TextureValue{std::move(texture)});
}

// The result is a reference and not another owner, so the argument must stay on the stack while it
// is used.
const std::shared_ptr<engine::Texture2D>& CheckTexture(lua_State* L, int index) {
    return ValueType<TextureValue>::Check(L, index).texture;
}

glm::vec4 CheckColor(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    const int t = lua_absindex(L, index);
    // Channels are not clamped: {r = 1, g = 0.5} gives (1, 0.5, 0, 1).
    return {Channel(L, t, "r", 0), Channel(L, t, "g", 0), Channel(L, t, "b", 0),
            Channel(L, t, "a", 1)};
}

glm::vec3 CheckVec3(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    glm::vec3 v{0};
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        lua_getfield(L, index, names[i]);
        v[i] = static_cast<float>(luaL_optnumber(L, -1, 0));
        // Popping before the next read keeps a negative `index` pointing at the same table.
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
    // A dynamic_cast of null gives null, so a null object falls through both tests to the final
    // return.
    if (auto* go = dynamic_cast<engine::GameObject*>(object)) return go;
    if (auto* component = dynamic_cast<engine::Component*>(object))
        return &component->GetGameObject();
    return nullptr;
}

// A new effect class has to be added here to reach scripts. BindTexture2D registers the type whose
// values PushTexture hands out.
void BindEffects(lua_State* L) {
    BindCardQSkin(L);
    BindMinionVFXDissolve(L);
    BindPvPUIEffectOrder(L);
    BindTimelineCtrl(L);
    BindTimelineBindReceive(L);
    BindTexture2D(L);
    BindCapturePng(L);
    BindCaptureTextureToMeshCtrl(L);
    BindDownImage(L);
    BindCreateQR(L);
    BindQRCodeUtils(L);
    BindQRCodeScan(L);
    BindTween(L);
    BindTweenExtension(L);
    BindCurveAnimMove(L);
    BindUIShopTimerBarAnim(L);
}

}  // namespace dh::lua
