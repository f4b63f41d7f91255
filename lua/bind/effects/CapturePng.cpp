// CapturePng: CapturePng.Get(go) on the capture object. Shots come back as Texture2D values
// (nil, with a logged reason, when nothing could be captured). Formats are "RGBA32" or
// "RGB24"; filters are ImageFilterMode.Nearest, .Biliner and .Average. The texture arguments
// of GetScreenShot and CombineTexture are accepted and not used.
#include "effects/CapturePng.h"

#include <cstring>

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

// This one name registers the class, tags the pushed component and checks the receiver, so Get,
// Self and BindCapturePng must keep sharing it.
constexpr const char* kName = "CapturePng";

CapturePng* Self(lua_State* L) {
    return CheckObject<CapturePng>(L, 1, kName);
}
// A missing or nil argument means RGBA32. The comparison is case-sensitive, so "rgb24" raises an
// error; luaL_error does not return, so the last line is reached for "RGBA32" alone.
engine::TextureFormat FormatArg(lua_State* L, int index) {
    const char* name = luaL_optstring(L, index, "RGBA32");
    if (std::strcmp(name, "RGB24") == 0) return engine::TextureFormat::RGB24;
    if (std::strcmp(name, "RGBA32") != 0)
        luaL_error(L, "bad argument #%d: \"RGBA32\" or \"RGB24\" expected", index);
    return engine::TextureFormat::RGBA32;
}

// Looks for the component first and adds one when there is none, so repeated calls on one object
// do not pile up components, and settings such as captureCamera are kept between calls.
int Get(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    CapturePng* component = go->GetComponent<CapturePng>();
    PushObject(L, component ? component : go->AddComponent<CapturePng>(), kName);
    return 1;
}
int GetScreenshot(lua_State* L) {
    CapturePng* self = Self(L);
    const engine::TextureFormat format = FormatArg(L, 2);
    PushTexture(L, self->GetScreenshot(format));
    return 1;
}
int GetScreenShot(lua_State* L) {
    PushTexture(L, Self(L)->GetScreenShot());
    return 1;
}
int CombineTexture(lua_State* L) {
    PushTexture(L, Self(L)->CombineTexture());
    return 1;
}
int GetScreenshotWithAdd(lua_State* L) {
    CapturePng* self = Self(L);
    PushTexture(L, self->GetScreenshotWithAdd(ToObjectOf<engine::GameObject>(L, 2)));
    return 1;
}
// (tex, mode, scale) filtered, or (tex, scale) bilinear in the source's format.
int ResizeTexture(lua_State* L) {
    // ResizeTexture is static in C++, so this call just checks the receiver and its result is
    // dropped.
    Self(L);
    const auto& source = CheckTexture(L, 2);
    // The receiver is slot 1, so an empty slot 4 marks the short form: (tex, 0.5) has the scale in
    // slot 3. With (tex, mode, 0.5) slot 3 must be an integer and the scale is in slot 4.
    if (lua_isnoneornil(L, 4)) {
        const float scale = static_cast<float>(luaL_checknumber(L, 3));
        PushTexture(L, CapturePng::ResizeTexture(*source, scale));
        return 1;
    }
    const auto mode = static_cast<CapturePng::ImageFilterMode>(luaL_checkinteger(L, 3));
    const float scale = static_cast<float>(luaL_checknumber(L, 4));
    PushTexture(L, CapturePng::ResizeTexture(*source, mode, scale));
    return 1;
}
int CaptureCamera(lua_State* L) {
    PushObject(L, Self(L)->captureCamera.Get(), "Camera");
    return 1;
}
int SetCaptureCamera(lua_State* L) {
    CapturePng* self = Self(L);
    self->captureCamera = ComponentArg<engine::Camera>(L, 2);
    return 0;
}
int CaptureRectTrans(lua_State* L) {
    PushObject(L, Self(L)->captureRectTrans.Get(), "GameObject");
    return 1;
}
int SetCaptureRectTrans(lua_State* L) {
    CapturePng* self = Self(L);
    engine::Object* object = ToObject(L, 2);
    auto* component = dynamic_cast<engine::Component*>(object);
    // A component is replaced by its game object, a game object is stored as it is, and other
    // objects store null. dynamic_cast of a null pointer gives null, so a null object clears the
    // field by the same path.
    self->captureRectTrans =
        component ? &component->GetGameObject() : dynamic_cast<engine::GameObject*>(object);
    return 0;
}
int IsReverseY(lua_State* L) {
    Push(L, Self(L)->_isReverseY);
    return 1;
}
int SetIsReverseY(lua_State* L) {
    CapturePng* self = Self(L);
    // Goes through the component's setter, while IsReverseY reads the field directly. Nil passes
    // false; the number 0 passes true, as Lua counts it as true.
    self->SetisReverseY(lua_toboolean(L, 2));
    return 0;
}
int SetParentCanvas(lua_State* L) {
    CapturePng* self = Self(L);
    self->SetParentCanvas(ComponentArg<engine::Canvas>(L, 2));
    return 0;
}

}  // namespace

void BindCapturePng(lua_State* L) {
    // The enumerators go out as integers and ResizeTexture casts them back, so scripts should pass
    // these constants and not literal numbers.
    ClassBuilder(L, "ImageFilterMode", "The filters of CapturePng.ResizeTexture")
        .Constant("Nearest", static_cast<lua_Integer>(CapturePng::ImageFilterMode::Nearest))
        .Constant("Biliner", static_cast<lua_Integer>(CapturePng::ImageFilterMode::Biliner))
        .Constant("Average", static_cast<lua_Integer>(CapturePng::ImageFilterMode::Average));
    ClassBuilder(L, kName, "Captures part of the UI through a capture camera; resizes textures")
        .Function("Get", Get, "fun(go: GameObject): CapturePng")
        .Method("GetScreenshot", GetScreenshot, "fun(format?: string): Texture2D?")
        .Method("GetScreenShot", GetScreenShot, "fun(tex?: Texture2D): Texture2D?")
        .Method("CombineTexture", CombineTexture, "fun(tex?: Texture2D): Texture2D?")
        .Method("GetScreenshotWithAdd", GetScreenshotWithAdd, "fun(add: GameObject): Texture2D?")
        .Method("ResizeTexture", ResizeTexture,
                "fun(pSource: Texture2D, pFilterMode: integer, pScale: number): Texture2D?")
        .Property("captureCamera", CaptureCamera, SetCaptureCamera, "Camera?")
        .Property("captureRectTrans", CaptureRectTrans, SetCaptureRectTrans, "GameObject?")
        .Property("isReverseY", IsReverseY, SetIsReverseY, "boolean")
        .Method("SetParentCanvas", SetParentCanvas, "fun(canvas: GameObject)");
}

}  // namespace dh::lua
