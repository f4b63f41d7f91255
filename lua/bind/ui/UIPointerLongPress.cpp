// UIPointerLongPress: durationThreshold, onLongPress, onClick, onPointerUp and its handlers.
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/ui/UiBindings.h"
#include "ui/UIPointerGestures.h"

namespace dh::lua {
namespace {

// Binds the long-press component for scripts. The threshold is a plain number on the component,
// the three listener lists are handed out by getters, and the four handlers accept event tables,
// so a script can play a whole gesture by calling them in pointer order.
constexpr const char* kName = "UIPointerLongPress";

int Threshold(lua_State* L) {
    Push(L, CheckObject<UIPointerLongPress>(L, 1, kName)->durationThreshold);
    return 1;
}
// Accepts a number or a numeric string and narrows it to float. No range is enforced here, so zero
// and negative values reach the component too.
int SetThreshold(lua_State* L) {
    CheckObject<UIPointerLongPress>(L, 1, kName)->durationThreshold =
        static_cast<float>(luaL_checknumber(L, 2));
    return 0;
}

}  // namespace

void BindUIPointerLongPress(lua_State* L) {
    using C = UIPointerLongPress;
    // The lists are bound without setters: scripts add or remove listeners on them and do not
    // replace a list.
    ClassBuilder(L, kName,
                 "Long press after durationThreshold game seconds; a click after it is not a click")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<C>(s, kName); },
            "fun(go: GameObject): UIPointerLongPress")
        .Property("durationThreshold", Threshold, SetThreshold, "number")
        .Property("onLongPress", ListenerList<C, &C::onLongPress>, nullptr, "UIEventList")
        .Property("onClick", ListenerList<C, &C::onClick>, nullptr, "UIEventList")
        .Property("onPointerUp", ListenerList<C, &C::onPointerUp>, nullptr, "UIEventList")
        .Method("OnPointerDown", CallHandler<C, &C::OnPointerDown>, "fun(eventData: table)")
        .Method("OnPointerUp", CallHandler<C, &C::OnPointerUp>, "fun(eventData: table)")
        .Method("OnPointerExit", CallHandler<C, &C::OnPointerExit>, "fun(eventData: table)")
        .Method("OnPointerClick", CallHandler<C, &C::OnPointerClick>, "fun(eventData: table)");
}

}  // namespace dh::lua
