// UIPointerDownUp: onPressDown, onPressUp and both handlers.
#include "lua/ClassBuilder.h"
#include "lua/bind/ui/UiBindings.h"
#include "ui/UIPointerGestures.h"

namespace dh::lua {

// Binds the press and release component for scripts. Each of the two events has its own listener
// list, and each handler can be called from Lua with an event table. Both lists refer back to the
// component, so using one after the component is destroyed raises a Lua error.
void BindUIPointerDownUp(lua_State* L) {
    ClassBuilder(L, "UIPointerDownUp", "Fires onPressDown and onPressUp with the pointer event")
        .Function(
            "Get",
            [](lua_State* s) { return GetOrAddComponent<UIPointerDownUp>(s, "UIPointerDownUp"); },
            "fun(go: GameObject): UIPointerDownUp")
        .Property("onPressDown", ListenerList<UIPointerDownUp, &UIPointerDownUp::onPressDown>,
                  nullptr, "UIEventList")
        .Property("onPressUp", ListenerList<UIPointerDownUp, &UIPointerDownUp::onPressUp>, nullptr,
                  "UIEventList")
        .Method("OnPointerDown", CallHandler<UIPointerDownUp, &UIPointerDownUp::OnPointerDown>,
                "fun(eventData: table)")
        .Method("OnPointerUp", CallHandler<UIPointerDownUp, &UIPointerDownUp::OnPointerUp>,
                "fun(eventData: table)");
}

}  // namespace dh::lua
