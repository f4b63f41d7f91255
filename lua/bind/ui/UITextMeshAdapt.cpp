// UITextMeshAdapt: bubble:CalculateTextSize() and its limits; sizes are tables {x, y}.
#include "ui/UITextMeshAdapt.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// Lets scripts read and set the limits of a text bubble and ask it to recalculate its size. Sizes
// cross the border as {x, y} tables and counts as integers; small templates taking a pointer to
// the member serve as getter and setter for each limit. Setting a limit only stores it, so a
// script calls CalculateTextSize afterwards to apply it.
constexpr const char* kName = "UITextMeshAdapt";

UITextMeshAdapt* Adapt(lua_State* L) {
    return CheckObject<UITextMeshAdapt>(L, 1, kName);
}

void PushSize(lua_State* L, glm::vec2 v) {
    lua_createtable(L, 0, 2);
    Push(L, v.x);
    lua_setfield(L, -2, "x");
    Push(L, v.y);
    lua_setfield(L, -2, "y");
}

glm::vec2 CheckSize(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    lua_getfield(L, index, "x");
    lua_getfield(L, index, "y");
    // After both reads y is on top at -1 and x lies below it at -2. A missing field counts as 0,
    // so {x = 120} gives (120, 0).
    const glm::vec2 v(static_cast<float>(luaL_optnumber(L, -2, 0)),
                      static_cast<float>(luaL_optnumber(L, -1, 0)));
    lua_pop(L, 2);
    return v;
}

template <glm::vec2 UITextMeshAdapt::*Member>
int GetSize(lua_State* L) {
    // The script receives a new table on each read. Changing its fields does not touch the
    // component; the table has to be assigned back.
    PushSize(L, Adapt(L)->*Member);
    return 1;
}
template <glm::vec2 UITextMeshAdapt::*Member>
int SetSize(lua_State* L) {
    UITextMeshAdapt* adapt = Adapt(L);
    // The member is replaced as a whole, after the table has been read without error. A field left
    // out does not keep its earlier value.
    adapt->*Member = CheckSize(L, 2);
    return 0;
}
template <int32_t UITextMeshAdapt::*Member>
int GetInt(lua_State* L) {
    Push(L, Adapt(L)->*Member);
    return 1;
}
template <int32_t UITextMeshAdapt::*Member>
int SetInt(lua_State* L) {
    UITextMeshAdapt* adapt = Adapt(L);
    // A float with an integral value such as 3.0 is accepted, while 3.5 raises an argument error.
    adapt->*Member = static_cast<int32_t>(luaL_checkinteger(L, 2));
    return 0;
}
int Calculate(lua_State* L) {
    Adapt(L)->CalculateTextSize();
    return 0;
}

}  // namespace

void BindUITextMeshAdapt(lua_State* L) {
    using C = UITextMeshAdapt;
    ClassBuilder(L, kName, "Fits a bubble to the text inside it")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<C>(s, kName); },
            "fun(go: GameObject): UITextMeshAdapt")
        .Method("CalculateTextSize", Calculate, "fun()")
        .Property("MinSize", GetSize<&C::MinSize>, SetSize<&C::MinSize>, "{x: number, y: number}")
        .Property("MaxSize", GetSize<&C::MaxSize>, SetSize<&C::MaxSize>, "{x: number, y: number}")
        .Property("MaxLineCount", GetInt<&C::MaxLineCount>, SetInt<&C::MaxLineCount>, "integer")
        .Property("MinFontSize", GetInt<&C::MinFontSize>, SetInt<&C::MinFontSize>, "integer");
}

}  // namespace dh::lua
