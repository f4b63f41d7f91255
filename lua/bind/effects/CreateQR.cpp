// CreateQR: CreateQR.Get(go):GenerateQRCode(text) makes the 256 x 256 code of `text` and shows
// it in the component's raw image; qr.m_QRCode is that raw image's GameObject (nil without one).
#include "effects/CreateQR.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

// Lets scripts fetch a component from a GameObject and have it turn a text into a QR texture. Get
// hands out the handle, and the other functions take it back as argument 1 through Self, which
// checks its class before the component is used. Textures go out through PushTexture, so a null
// result reads as nil.
constexpr const char* kName = "CreateQR";

CreateQR* Self(lua_State* L) {
    return CheckObject<CreateQR>(L, 1, kName);
}
int Get(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    // A component already on the object is reused, so calling Get twice does not add a second one.
    CreateQR* component = go->GetComponent<CreateQR>();
    PushObject(L, component ? component : go->AddComponent<CreateQR>(), kName);
    return 1;
}
int GenerateQRCode(lua_State* L) {
    CreateQR* self = Self(L);
    PushTexture(L, self->GenerateQRCode(luaL_checkstring(L, 2)));
    return 1;
}
int CreateQRCode(lua_State* L) {
    PushTexture(L, Self(L)->CreateQRCode());
    return 1;
}
int EncodeText(lua_State* L) {
    Push(L, Self(L)->EncodeText());
    return 1;
}
int QRCodeObject(lua_State* L) {
    engine::RawImage* raw = Self(L)->m_QRCode.Get();
    // Scripts get the GameObject the raw image sits on, and the null test keeps the dereference
    // from running without an image.
    PushObject(L, raw ? &raw->GetGameObject() : nullptr, "GameObject");
    return 1;
}

}  // namespace

void BindCreateQR(lua_State* L) {
    ClassBuilder(L, kName, "A 256 x 256 QR code of a text, shown in a raw image")
        .Function("Get", Get, "fun(go: GameObject): CreateQR")
        .Method("GenerateQRCode", GenerateQRCode, "fun(value: string): Texture2D?")
        .Method("CreateQRCode", CreateQRCode, "fun(): Texture2D?")
        .Property("EncodeText", EncodeText, nullptr, "string")
        .Property("m_QRCode", QRCodeObject, nullptr, "GameObject?");
}

}  // namespace dh::lua
