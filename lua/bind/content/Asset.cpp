// Asset: a loaded asset; every asset has a name and a type, text assets also their text and
// bytes (the same Lua string).
#include "engine/content/ContentAssets.h"
#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/content/ContentBindings.h"

namespace dh::lua {
namespace {

using AssetValue = ValueType<engine::AssetPtr>;

int Name(lua_State* L) {
    Push(L, AssetValue::Check(L, 1)->Name());
    return 1;
}
int Type(lua_State* L) {
    Push(L, AssetValue::Check(L, 1)->TypeName());
    return 1;
}
int Bytes(lua_State* L) {
    const auto* text = dynamic_cast<const engine::TextAsset*>(AssetValue::Check(L, 1).get());
    if (text)
        Push(L, text->Bytes());
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

void PushAsset(lua_State* L, engine::AssetPtr asset) {
    if (asset)
        AssetValue::Push(L, std::move(asset));
    else
        lua_pushnil(L);
}

void BindAsset(lua_State* L) {
    AssetValue(L, "Asset", "A loaded asset; text assets carry their bytes")
        .Field("name", Name, "string")
        .Field("type", Type, "string")
        .Field("text", Bytes, "string?")
        .Field("bytes", Bytes, "string?");
}

}  // namespace dh::lua
