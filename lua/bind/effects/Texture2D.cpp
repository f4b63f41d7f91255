// Texture2D: the textures captures and QR codes hand to scripts (tex.width, tex.height,
// tex.format "RGBA32" or "RGB24", tex:GetPixel(x, y) as 0xRRGGBBAA, y from the bottom).
#include "engine/net/Texture2D.h"

#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

const engine::Texture2D& Tex(lua_State* L) {
    return *CheckTexture(L, 1);
}
int Width(lua_State* L) {
    Push(L, Tex(L).Width());
    return 1;
}
int Height(lua_State* L) {
    Push(L, Tex(L).Height());
    return 1;
}
int Format(lua_State* L) {
    Push(L, Tex(L).Format() == engine::TextureFormat::RGB24 ? "RGB24" : "RGBA32");
    return 1;
}
int GetPixel(lua_State* L) {
    const engine::Texture2D& tex = Tex(L);
    Push(L, static_cast<lua_Integer>(tex.GetPixel(static_cast<int32_t>(luaL_checkinteger(L, 2)),
                                                  static_cast<int32_t>(luaL_checkinteger(L, 3)))));
    return 1;
}

}  // namespace

void BindTexture2D(lua_State* L) {
    ValueType<TextureValue>(L, "Texture2D", "A texture with its pixels")
        .Field("width", Width, "integer")
        .Field("height", Height, "integer")
        .Field("format", Format, "string")
        .Method("GetPixel", GetPixel, "fun(x: integer, y: integer): integer")
        .ReadOnlyReason("textures are made by the framework");
}

}  // namespace dh::lua
