// LuaZip: compact printable text, gzip then Base64.
#include "boot/LuaZip.h"

#include <stdexcept>

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/boot/BootBindings.h"

namespace dh::lua {
namespace {

int ZipEncode(lua_State* L) {
    Push(L, LuaZip::Encode(CheckString(L, 1)));
    return 1;
}
// A bad input raises a Lua error with the codec's message (which names LuaZip.Decode).
int ZipDecode(lua_State* L) {
    const std::string_view input = CheckString(L, 1);
    std::string text, error;
    if (!LuaZip::Decode(input, text, error)) throw std::runtime_error(error);
    Push(L, text);
    return 1;
}

}  // namespace

void BindLuaZip(lua_State* L) {
    ClassBuilder(L, "LuaZip", "Compact printable text: gzip, then Base64")
        .Function("Encode", ZipEncode, "fun(text: string): string")
        .Function("Decode", ZipDecode, "fun(str: string): string");
}

}  // namespace dh::lua
