// Material: a material's name, floats and keywords, read by scripts (a graphic's material).
#include "engine/render/Material.h"

#include <memory>

#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

using MaterialValue = ValueType<std::shared_ptr<engine::Material>>;

// Gives scripts a read-only view of a material through a value that shares ownership of it, so the
// material lives at least as long as the Lua value. Every accessor goes through this function,
// whose const reference keeps the binding from calling anything that changes the material. Names
// of properties and keywords come from slot 2.
const engine::Material& Mat(lua_State* L) {
    return *MaterialValue::Check(L, 1);
}
int Name(lua_State* L) {
    Push(L, Mat(L).Name());
    return 1;
}
int HasProperty(lua_State* L) {
    Push(L, Mat(L).HasProperty(CheckString(L, 2)));
    return 1;
}
int GetFloat(lua_State* L) {
    Push(L, Mat(L).GetFloat(CheckString(L, 2)));
    return 1;
}
int IsKeywordEnabled(lua_State* L) {
    Push(L, Mat(L).IsKeywordEnabled(CheckString(L, 2)));
    return 1;
}

}  // namespace

void PushMaterial(lua_State* L, std::shared_ptr<engine::Material> material) {
    // Mat dereferences the pointer without a test, so no material must become nil and not an empty
    // value.
    if (material)
        MaterialValue::Push(L, std::move(material));
    else
        lua_pushnil(L);
}

void BindMaterial(lua_State* L) {
    MaterialValue(L, "Material", "A material: a name, shader values and keywords")
        .Field("name", Name, "string")
        .Method("HasProperty", HasProperty, "fun(name: string): boolean")
        .Method("GetFloat", GetFloat, "fun(name: string): number")
        .Method("IsKeywordEnabled", IsKeywordEnabled, "fun(keyword: string): boolean")
        .ReadOnlyReason("scripts read materials; effects write them");
}

}  // namespace dh::lua
