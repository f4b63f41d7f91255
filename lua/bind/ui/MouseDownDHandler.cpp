// MouseDownDHandler: the shared luaListeners function called on every new press, the click
// handler and the per-frame step.
#include "ui/MouseDownDHandler.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

constexpr const char* kName = "MouseDownDHandler";
// The script function as set, kept in the registry so scripts can read it back.
constexpr const char* kListenerKey = "dh.MouseDownDHandler.luaListeners";

// The function set from this interpreter, or false when none is set.
int LuaListeners(lua_State* L) {
    if (!MouseDownDHandler::luaListeners() ||
        lua_getfield(L, LUA_REGISTRYINDEX, kListenerKey) != LUA_TFUNCTION) {
        lua_settop(L, 0);
        lua_pushboolean(L, false);
    }
    return 1;
}
int SetLuaListeners(lua_State* L) {
    const int value = lua_gettop(L);
    MouseDownDHandler::SetLuaListeners(ToCallback(L, value, "MouseDownDHandler.luaListeners"));
    lua_pushvalue(L, value);
    lua_setfield(L, LUA_REGISTRYINDEX, kListenerKey);
    return 0;
}
int Step(lua_State* L) {
    CheckObject<MouseDownDHandler>(L, 1, kName)->Update();
    return 0;
}

}  // namespace

void BindMouseDownDHandler(lua_State* L) {
    ClassBuilder(L, kName, "Calls luaListeners in every frame that starts a press")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<MouseDownDHandler>(s, kName); },
            "fun(go: GameObject): MouseDownDHandler")
        .StaticProperty("luaListeners", LuaListeners, SetLuaListeners, "function|false")
        .Method("OnPointerClick",
                CallHandler<MouseDownDHandler, &MouseDownDHandler::OnPointerClick>,
                "fun(eventData: table)")
        .Method("Update", Step, "fun()");
}

}  // namespace dh::lua
