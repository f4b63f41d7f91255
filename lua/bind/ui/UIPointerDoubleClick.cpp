// UIPointerDoubleClick: onClick, Interval and the press handler.
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/ui/UiBindings.h"
#include "ui/UIPointerGestures.h"

namespace dh::lua {
namespace {

// Binds the double-click component for scripts. Listeners are added through onClick, Interval
// tunes the time allowed between the presses, and OnPointerDown passes a scripted press to the
// same handler the component uses. Interval is read and written directly on the component.
int Interval(lua_State* L) {
    Push(L, CheckObject<UIPointerDoubleClick>(L, 1, "UIPointerDoubleClick")->Interval);
    return 1;
}
int SetInterval(lua_State* L) {
    // The right side of an assignment is evaluated first since C++17, so a bad number at 2 is
    // reported before a bad object at 1.
    CheckObject<UIPointerDoubleClick>(L, 1, "UIPointerDoubleClick")->Interval =
        static_cast<float>(luaL_checknumber(L, 2));
    return 0;
}

}  // namespace

void BindUIPointerDoubleClick(lua_State* L) {
    ClassBuilder(
        L, "UIPointerDoubleClick",
        "Fires onClick on a press less than Interval real seconds after the first of a pair")
        .Function(
            "Get",
            [](lua_State* s) {
                return GetOrAddComponent<UIPointerDoubleClick>(s, "UIPointerDoubleClick");
            },
            "fun(go: GameObject): UIPointerDoubleClick")
        .Property("onClick", ListenerList<UIPointerDoubleClick, &UIPointerDoubleClick::onClick>,
                  nullptr, "UIEventList")
        .Property("Interval", Interval, SetInterval, "number")
        .Method("OnPointerDown",
                CallHandler<UIPointerDoubleClick, &UIPointerDoubleClick::OnPointerDown>,
                "fun(eventData: table)");
}

}  // namespace dh::lua
