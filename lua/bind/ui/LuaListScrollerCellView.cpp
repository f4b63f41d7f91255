// LuaListScrollerCellView: cell:SetRefreshCellViewDele(fn(dataIndex, cellIndex)) and
// cell:RefreshCellView().
#include "lua/ClassBuilder.h"
#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/bind/ui/UiBindings.h"
#include "ui/LuaListScroller.h"

namespace dh::lua {
namespace {

// Lets a script supply the function that fills a list row. SetRefresh wraps the Lua function in a
// C++ callback and stores it on the cell; when the cell runs the callback, both indexes go to the
// function in a protected call on the main Lua state.
constexpr const char* kName = "LuaListScrollerCellView";

int SetRefresh(lua_State* L) {
    auto* cell = CheckObject<LuaListScrollerCellView>(L, 1, kName);
    // Passing nil or no argument clears the callback, so a script can detach itself from the cell.
    if (lua_isnoneornil(L, 2)) {
        cell->SetRefreshCellViewDele(nullptr);
        return 0;
    }
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    cell->SetRefreshCellViewDele([fn](int32_t dataIndex, int32_t cellIndex) {
        lua_State* main = fn.MainState();
        // With no main state there is nothing to call into, and the callback returns quietly.
        if (!main) return;
        fn.Push(main);
        Push(main, dataIndex);
        Push(main, cellIndex);
        // Two arguments, no results. A script error is logged here and does not reach the C++ code
        // that refreshes the cell.
        if (auto error = ProtectedCall(main, 2, 0)) LogLuaError("RefreshCellView err : ", *error);
    });
    return 0;
}

int Refresh(lua_State* L) {
    CheckObject<LuaListScrollerCellView>(L, 1, kName)->RefreshCellView();
    return 0;
}

}  // namespace

void BindLuaListScrollerCellView(lua_State* L) {
    ClassBuilder(L, kName, "A row of a recycling list; tells the script which row to show")
        .Function(
            "Get",
            [](lua_State* s) { return GetOrAddComponent<LuaListScrollerCellView>(s, kName); },
            "fun(go: GameObject): LuaListScrollerCellView")
        .Method("SetRefreshCellViewDele", SetRefresh,
                "fun(fn: fun(dataIndex: integer, cellIndex: integer)|nil)")
        .Method("RefreshCellView", Refresh, "fun()");
}

}  // namespace dh::lua
