// The dropdown's option helpers as operations of the dropdown itself:
// Dropdown.Get(go):AddOptionsWithString({"<b>A</b>", "B"}) and AddOptionsWithOptionData({{text
// = "A"}, ...}).
#include "ui/UIRichDropdownExtension.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// Adds options to a dropdown from Lua sequences. Both entry points first read the whole sequence
// into a C++ vector through one shared reader, then hand the vector to the extension in a single
// call.
constexpr const char* kName = "Dropdown";

// The sequence at `index`, each element read by `read` with the element on top of the stack.
template <class T, class Read>
std::vector<T> Sequence(lua_State* L, int index, Read read) {
    luaL_checktype(L, index, LUA_TTABLE);
    std::vector<T> out;
    // luaL_len and lua_geti honour metamethods, so a proxy table with __len and __index works as
    // well as a plain one.
    const lua_Integer n = luaL_len(L, index);
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_geti(L, index, i);
        out.push_back(read(L));
        // Each element is removed before the next is fetched, so the stack does not grow with the
        // length of the list.
        lua_pop(L, 1);
    }
    return out;
}

int AddStrings(lua_State* L) {
    auto* dropdown = CheckObject<engine::Dropdown>(L, 1, kName);
    // A number is accepted and converted on the pushed copy, leaving the script's table untouched.
    // Any other non-string element raises an error before the dropdown has been changed.
    auto options = Sequence<std::string>(
        L, 2, [](lua_State* s) { return std::string(luaL_checkstring(s, -1)); });
    UIRichDropdownExtension::AddOptionsWithString(dropdown, options);
    return 0;
}

int AddOptionData(lua_State* L) {
    auto* dropdown = CheckObject<engine::Dropdown>(L, 1, kName);
    auto options = Sequence<engine::Dropdown::OptionData>(L, 2, [](lua_State* s) {
        engine::Dropdown::OptionData option;
        // An element that is not a table still yields an option with default contents, so later
        // options keep their positions. A missing text field becomes an empty string.
        if (lua_istable(s, -1)) {
            lua_getfield(s, -1, "text");
            option.text = luaL_optstring(s, -1, "");
            lua_pop(s, 1);
        }
        return option;
    });
    UIRichDropdownExtension::AddOptionsWithOptionData(dropdown, options);
    return 0;
}

int OptionCount(lua_State* L) {
    Push(L, static_cast<lua_Integer>(CheckObject<engine::Dropdown>(L, 1, kName)->Options().size()));
    return 1;
}

}  // namespace

void BindUIRichDropdownExtension(lua_State* L) {
    ClassBuilder(L, kName, "A dropdown; its options may carry rich-text tags")
        .Function(
            "Get", [](lua_State* s) { return GetOrAddComponent<engine::Dropdown>(s, kName); },
            "fun(go: GameObject): Dropdown")
        .Method("AddOptionsWithString", AddStrings, "fun(options: string[])")
        .Method("AddOptionsWithOptionData", AddOptionData, "fun(options: {text: string}[])")
        .Property("optionCount", OptionCount, nullptr, "integer");
}

}  // namespace dh::lua
