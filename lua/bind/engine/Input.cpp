// Input: scripted pointer input, for bots and tests that drive real panels.
#include "engine/ui/Input.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

int ClickPointer(lua_State* L) {
    const auto x = static_cast<float>(luaL_checknumber(L, 1));
    const auto y = static_cast<float>(luaL_checknumber(L, 2));
    engine::Input::ClickPointer({x, y});
    return 0;
}
// A click at the centre of the object's graphic on screen; false when it has none.
int ClickObject(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    auto* graphic = go->GetComponent<engine::Graphic>();
    if (!graphic) {
        Push(L, false);
        return 1;
    }
    const auto r = graphic->ScreenRect();
    engine::Input::ClickPointer((r.min + r.max) * 0.5f);
    Push(L, true);
    return 1;
}
int HasPendingActions(lua_State* L) {
    Push(L, engine::Input::HasPendingActions());
    return 1;
}

}  // namespace

void BindInput(lua_State* L) {
    ClassBuilder(L, "Input", "Scripted pointer input (screen pixels from the bottom-left)")
        .Function("ClickPointer", ClickPointer, "fun(x: number, y: number)")
        .Function("ClickObject", ClickObject, "fun(obj: GameObject): boolean")
        .Function("HasPendingActions", HasPendingActions, "fun(): boolean");
}

}  // namespace dh::lua
