// The UI framework's classes for scripts and the helpers they share.
#include "lua/bind/ui/UiBindings.h"

#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

// Holds the conversions the UI bindings share and the entry point that registers them all. Lua
// functions become C++ callbacks that keep a LuaRef and run on the main state with errors logged,
// and pointer events travel as tables in both directions. Listener lists are passed to Lua as a
// value holding a reference to the owning component and a getter for the member, so each operation
// looks the list up again and raises an error if the owner is gone.
glm::vec2 ToVec2(lua_State* L, int table, const char* field, glm::vec2 fallback) {
    glm::vec2 v = fallback;
    if (lua_getfield(L, table, field) == LUA_TTABLE) {
        lua_getfield(L, -1, "x");
        lua_getfield(L, -2, "y");
        // Each axis falls back on its own: with a fallback of (10, 20), the table {x = 5} gives
        // (5, 20).
        v = {static_cast<float>(luaL_optnumber(L, -2, fallback.x)),
             static_cast<float>(luaL_optnumber(L, -1, fallback.y))};
        lua_pop(L, 2);
    }
    // Removes the field itself, which lua_getfield pushed whatever its type was, even nil.
    lua_pop(L, 1);
    return v;
}

void PushVec2(lua_State* L, glm::vec2 v) {
    lua_createtable(L, 0, 2);
    Push(L, v.x);
    lua_setfield(L, -2, "x");
    Push(L, v.y);
    lua_setfield(L, -2, "y");
}

// A Lua listener of a list: called with nothing, or with the event record.
template <class... A>
std::function<void(A...)> ListenerFrom(lua_State* L, int index) {
    lua_pushvalue(L, index);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    return [fn](A... args) {
        lua_State* main = fn.MainState();
        if (!main) return;
        fn.Push(main);
        (PushPointerEvent(main, args), ...);
        // The argument count follows from the template: 0 for a void list, 1 for a pointer list.
        if (auto error = ProtectedCall(main, sizeof...(A), 0))
            LogLuaError("UI listener err : ", *error);
    };
}

UIEventList* LiveList(lua_State* L) {
    UIEventList& list = ValueType<UIEventList>::Check(L, 1);
    engine::Component* owner = list.owner.Get();
    // luaL_error does not return, so callers can dereference the owner without a test of their
    // own.
    if (!owner) luaL_error(L, "the component of this listener list has been destroyed");
    return &list;
}

int AddListener(lua_State* L) {
    UIEventList* list = LiveList(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    engine::Component& owner = *list->owner.Get();
    // ListenerList sets exactly one of the two getters, so an empty voidOf means that this is a
    // pointer list.
    const int id =
        list->voidOf
            ? list->voidOf(owner)->AddListener(ListenerFrom<>(L, 2))
            : list->pointerOf(owner)->AddListener(ListenerFrom<engine::PointerEventData&>(L, 2));
    // The script has to keep this id, as RemoveListener identifies a listener by it and not by the
    // function.
    Push(L, id);
    return 1;
}

int RemoveListener(lua_State* L) {
    UIEventList* list = LiveList(L);
    const int id = static_cast<int>(luaL_checkinteger(L, 2));
    engine::Component& owner = *list->owner.Get();
    if (list->voidOf)
        list->voidOf(owner)->RemoveListener(id);
    else
        list->pointerOf(owner)->RemoveListener(id);
    return 0;
}

int RemoveAllListeners(lua_State* L) {
    UIEventList* list = LiveList(L);
    engine::Component& owner = *list->owner.Get();
    if (list->voidOf)
        list->voidOf(owner)->RemoveAllListeners();
    else
        list->pointerOf(owner)->RemoveAllListeners();
    return 0;
}

}  // namespace

std::function<void()> ToCallback(lua_State* L, int index, const char* what) {
    // The empty function lets callers pass optional script callbacks straight through.
    if (lua_isnoneornil(L, index)) return {};
    luaL_checktype(L, index, LUA_TFUNCTION);
    lua_pushvalue(L, index);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    // The text is built now and stored by value, so the callback does not depend on how long the
    // pointer `what` stays valid.
    std::string prefix = std::string(what) + " err : ";
    return [fn, prefix] {
        lua_State* main = fn.MainState();
        if (!main) return;
        fn.Push(main);
        if (auto error = ProtectedCall(main, 0, 0)) LogLuaError(prefix, *error);
    };
}

void PushPointerEvent(lua_State* L, const engine::PointerEventData& data) {
    lua_createtable(L, 0, 4);
    PushVec2(L, data.position);
    lua_setfield(L, -2, "position");
    PushVec2(L, data.pressPosition);
    lua_setfield(L, -2, "pressPosition");
    Push(L, data.clickCount);
    lua_setfield(L, -2, "clickCount");
    PushObject(L, data.pointerPress.Get(), "GameObject");
    lua_setfield(L, -2, "pointerPress");
}

engine::PointerEventData ToPointerEvent(lua_State* L, int index) {
    engine::PointerEventData data;
    if (!lua_istable(L, index)) return data;
    // The helpers below push values, which would shift the meaning of a negative index; an
    // absolute one stays correct.
    const int table = lua_absindex(L, index);
    data.position = ToVec2(L, table, "position", data.position);
    // The press position defaults to the position just read, so {position = {x = 3, y = 4}}
    // describes a press at (3, 4) as well. Reading position first is therefore necessary.
    data.pressPosition = ToVec2(L, table, "pressPosition", data.position);
    lua_getfield(L, table, "clickCount");
    data.clickCount = static_cast<int>(luaL_optinteger(L, -1, 0));
    lua_pop(L, 1);
    return data;
}

void PushUIEventList(lua_State* L, UIEventList list) {
    ValueType<UIEventList>::Push(L, std::move(list));
}

void RegisterUIEventList(lua_State* L) {
    ValueType<UIEventList>(L, "UIEventList",
                           "A listener list of a pointer component (its listeners receive "
                           "nothing, or the pointer event record)")
        .Method("AddListener", AddListener, "fun(fn: function): integer")
        .Method("RemoveListener", RemoveListener, "fun(id: integer)")
        .Method("RemoveAllListeners", RemoveAllListeners, "fun()");
}

void BindUi(lua_State* L) {
    // The list type has to exist before a script reads a property such as onClick, whose getter
    // pushes a value of this type.
    RegisterUIEventList(L);
    BindUIPointerClick(L);
    BindUIPointerDoubleClick(L);
    BindUIPointerDownUp(L);
    BindUIPointerLongPress(L);
    BindMouseDownDHandler(L);
    BindUINoticeTip(L);
    BindAutoAdjustText(L);
    BindUIUtilExt(L);
    BindLuaListScrollerCellView(L);
    BindUITextMeshAdapt(L);
    BindUIRichDropdownExtension(L);
    BindInput(L);
}

}  // namespace dh::lua
