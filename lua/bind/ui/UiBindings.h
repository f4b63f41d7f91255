#pragma once
// The UI framework's classes for scripts, one file each, and what they share: Lua functions
// as callbacks, the listener lists of the pointer components (comp.onClick:AddListener(fn)),
// pointer event records as tables, and Class.Get(go) for components.
#include <functional>
#include <lua.hpp>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "lua/ObjectHandle.h"
#include "ui/UIPointerEvent.h"

namespace dh::lua {

void BindUIPointerClick(lua_State* L);
void BindUIPointerDoubleClick(lua_State* L);
void BindUIPointerDownUp(lua_State* L);
void BindUIPointerLongPress(lua_State* L);
void BindMouseDownDHandler(lua_State* L);
void BindUINoticeTip(lua_State* L);
void BindAutoAdjustText(lua_State* L);
void BindUIUtilExt(lua_State* L);
void BindLuaListScrollerCellView(lua_State* L);
void BindUITextMeshAdapt(lua_State* L);
void BindUIRichDropdownExtension(lua_State* L);
void BindInput(lua_State* L);

// The function at `index` as a callback without arguments (errors are logged with `what`);
// empty for nil.
std::function<void()> ToCallback(lua_State* L, int index, const char* what);

// {position = {x, y}, pressPosition = {x, y}, clickCount, pointerPress = GameObject}.
void PushPointerEvent(lua_State* L, const engine::PointerEventData& data);
// An event record from such a table (missing fields stay at their defaults; nil: defaults).
engine::PointerEventData ToPointerEvent(lua_State* L, int index);

// A listener list inside a live component, seen from Lua.
struct UIEventList {
    engine::Ref<engine::Component> owner;
    UIVoidEvent* (*voidOf)(engine::Component&) = nullptr;
    UIPointerEvent* (*pointerOf)(engine::Component&) = nullptr;
};
void RegisterUIEventList(lua_State* L);
void PushUIEventList(lua_State* L, UIEventList list);

// Property getter of a listener list member: comp.<member>.
template <class C, auto Member>
int ListenerList(lua_State* L) {
    C* component = ToObjectOf<C>(L, 1);
    if (!component) return luaL_error(L, "bad argument #1: a live component expected");
    UIEventList list{component};
    using M = std::remove_reference_t<decltype(component->*Member)>;
    if constexpr (std::is_same_v<M, UIVoidEvent>)
        list.voidOf = [](engine::Component& c) { return &(static_cast<C&>(c).*Member); };
    else
        list.pointerOf = [](engine::Component& c) { return &(static_cast<C&>(c).*Member); };
    PushUIEventList(L, list);
    return 1;
}

// Class.Get(go): the component of that class on the object, added when it has none.
template <class C>
int GetOrAddComponent(lua_State* L, const char* className) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    C* component = go->GetComponent<C>();
    PushObject(L, component ? component : go->AddComponent<C>(), className);
    return 1;
}

// Calls the handler `Method` of the component at 1 with the event record at 2.
template <class C, auto Method>
int CallHandler(lua_State* L) {
    C* component = ToObjectOf<C>(L, 1);
    if (!component) return luaL_error(L, "bad argument #1: a live component expected");
    engine::PointerEventData data = ToPointerEvent(L, 2);
    (component->*Method)(data);
    return 0;
}

}  // namespace dh::lua
