// Input: the scripted pointer for bots, demos and tests that drive real panels.
// Input.ClickPointer(x, y) presses and releases at a screen point (pixels, origin lower left);
// each action takes one frame. Input.ScreenPointOf(go) gives the centre of an object's rectangle
// on screen; Input.ClickObject(go) clicks the centre of its graphic.
#include "engine/ui/Input.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/engine/EngineBindings.h"

namespace dh::lua {
namespace {

glm::vec2 Point(lua_State* L) {
    return {static_cast<float>(luaL_checknumber(L, 1)), static_cast<float>(luaL_checknumber(L, 2))};
}

template <void (*action)(glm::vec2)>
int PointerAction(lua_State* L) {
    action(Point(L));
    return 0;
}

int HasPendingActions(lua_State* L) {
    Push(L, engine::Input::HasPendingActions());
    return 1;
}

int MousePosition(lua_State* L) {
    const glm::vec2 p = engine::Input::MousePosition();
    Push(L, p.x);
    Push(L, p.y);
    return 2;
}

int ScreenPointOf(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    engine::Canvas::UpdateScreenLayouts();
    const auto corners = engine::EnsureRectTransform(*go).GetWorldCorners();
    const glm::vec3 centre = (corners[0] + corners[2]) * 0.5f;
    Push(L, centre.x);
    Push(L, centre.y);
    return 2;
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

}  // namespace

void BindInput(lua_State* L) {
    ClassBuilder(L, "Input", "The scripted pointer: press, move and release at screen points")
        .Function("PressPointer", PointerAction<&engine::Input::PressPointer>,
                  "fun(x: number, y: number)")
        .Function("MovePointer", PointerAction<&engine::Input::MovePointer>,
                  "fun(x: number, y: number)")
        .Function("ReleasePointer", PointerAction<&engine::Input::ReleasePointer>,
                  "fun(x: number, y: number)")
        .Function("ClickPointer", PointerAction<&engine::Input::ClickPointer>,
                  "fun(x: number, y: number)")
        .Function("ClickObject", ClickObject, "fun(obj: GameObject): boolean")
        .Function("HasPendingActions", HasPendingActions, "fun(): boolean")
        .Function("MousePosition", MousePosition, "fun(): number, number")
        .Function("ScreenPointOf", ScreenPointOf, "fun(go: GameObject): number, number");
}

}  // namespace dh::lua
