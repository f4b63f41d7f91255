#pragma once
// The presentation effects' classes for scripts, one file each, and what they share: textures
// as values (copies share the pixels), colours as tables {r, g, b, a} (0..1), vectors as
// {x, y, z} tables, components reached through a handle or the GameObject they sit on, and the
// tweens handed back to scripts.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <lua.hpp>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/net/Texture2D.h"
#include "engine/tween/Tween.h"
#include "lua/ObjectHandle.h"

namespace dh::lua {

void BindCardQSkin(lua_State* L);
void BindMinionVFXDissolve(lua_State* L);
void BindPvPUIEffectOrder(lua_State* L);
void BindTimelineCtrl(lua_State* L);
void BindTimelineBindReceive(lua_State* L);
void BindTexture2D(lua_State* L);
void BindCapturePng(lua_State* L);
void BindCaptureTextureToMeshCtrl(lua_State* L);
void BindDownImage(lua_State* L);
void BindCreateQR(lua_State* L);
void BindQRCodeUtils(lua_State* L);
void BindQRCodeScan(lua_State* L);
void BindTween(lua_State* L);
void BindTweenExtension(lua_State* L);
void BindCurveAnimMove(lua_State* L);
void BindUIShopTimerBarAnim(lua_State* L);

// A texture seen from Lua.
struct TextureValue {
    std::shared_ptr<engine::Texture2D> texture;
};
// Pushes the texture, nil for null.
void PushTexture(lua_State* L, std::shared_ptr<engine::Texture2D> texture);
// The texture of argument `index`, else a Lua error.
const std::shared_ptr<engine::Texture2D>& CheckTexture(lua_State* L, int index);
// {r, g, b, a} at `index` (missing channels 0, alpha 1).
glm::vec4 CheckColor(lua_State* L, int index);

// The component T given as its own handle or as the GameObject it sits on; null for nil or
// when the object has none.
template <class T>
T* ComponentArg(lua_State* L, int index) {
    engine::Object* object = ToObject(L, index);
    if (auto* t = dynamic_cast<T*>(object)) return t;
    if (auto* go = dynamic_cast<engine::GameObject*>(object)) return go->GetComponent<T>();
    if (auto* c = dynamic_cast<engine::Component*>(object))
        return c->GetGameObject().GetComponent<T>();
    return nullptr;
}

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
