// UIPointerClick: comp.onClick:AddListener(fn(event)), comp:OnPointerClick(event).
#include "lua/ClassBuilder.h"
#include "lua/bind/ui/UiBindings.h"
#include "ui/UIPointerGestures.h"

namespace dh::lua {

// Binds the click component for scripts. Get finds or adds the component on a GameObject, onClick
// hands out its listener list, and OnPointerClick lets a script feed in an event table that is
// converted to a pointer event first.
void BindUIPointerClick(lua_State* L) {
    ClassBuilder(L, "UIPointerClick", "Fires onClick with the pointer event on every click")
        .Function(
            "Get",
            [](lua_State* s) { return GetOrAddComponent<UIPointerClick>(s, "UIPointerClick"); },
            "fun(go: GameObject): UIPointerClick")
        .Property("onClick", ListenerList<UIPointerClick, &UIPointerClick::onClick>, nullptr,
                  "UIEventList")
        .Method("OnPointerClick", CallHandler<UIPointerClick, &UIPointerClick::OnPointerClick>,
                "fun(eventData: table)");
}

}  // namespace dh::lua
