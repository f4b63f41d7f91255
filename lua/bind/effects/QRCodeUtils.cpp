// QRCodeUtils: QR code textures for scripts; nil (and a logged reason) when the text cannot be
// encoded.
#include "effects/QRCodeUtils.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

// Makes QR code textures for scripts without any component or stored state. The functions are
// called with a dot, so the text is argument 1, followed by width, height and, where used, colour
// and icon. Arguments are converted here, the image is made by QRCodeUtils, and PushTexture turns
// a null result into nil.
std::string Content(lua_State* L) {
    return luaL_checkstring(L, 1);
}
// Accepts whole numbers only; the size itself is passed on without a range check.
int Side(lua_State* L, int index) {
    return static_cast<int>(luaL_checkinteger(L, index));
}

int GenerateQRImage1(lua_State* L) {
    PushTexture(L, QRCodeUtils::GenerateQRImage1(Content(L), Side(L, 2), Side(L, 3)));
    return 1;
}
int GenerateQRImageWithColor(lua_State* L) {
    PushTexture(L, QRCodeUtils::GenerateQRImageWithColor(Content(L), Side(L, 2), Side(L, 3),
                                                         CheckColor(L, 4)));
    return 1;
}
int GenerateQRImageWithColorAndIcon(lua_State* L) {
    // Colour and icon are checked before the text is copied into a string.
    const glm::vec4 color = CheckColor(L, 4);
    const auto& icon = CheckTexture(L, 5);
    // Dereferencing the icon relies on PushTexture, which gives scripts nil instead of a texture
    // value with a null pointer.
    PushTexture(L, QRCodeUtils::GenerateQRImageWithColorAndIcon(Content(L), Side(L, 2), Side(L, 3),
                                                                color, *icon));
    return 1;
}

}  // namespace

void BindQRCodeUtils(lua_State* L) {
    ClassBuilder(L, "QRCodeUtils", "QR code textures: plain, coloured, with a centre icon")
        .Function("GenerateQRImage1", GenerateQRImage1,
                  "fun(content: string, width: integer, height: integer): Texture2D?")
        .Function("GenerateQRImageWithColor", GenerateQRImageWithColor,
                  "fun(content: string, width: integer, height: integer, color: table): "
                  "Texture2D?")
        .Function("GenerateQRImageWithColorAndIcon", GenerateQRImageWithColorAndIcon,
                  "fun(content: string, width: integer, height: integer, color: table, "
                  "centerIcon: Texture2D): Texture2D?");
}

}  // namespace dh::lua
