// Settings: reads of the merged settings (the defaults, --settings FILE and --set KEY=VALUE),
// so a script can follow a setting a run was started with.
#include "core/Settings.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/core/CoreBindings.h"

namespace dh::lua {
namespace {

int GetString(lua_State* L) {
    Push(L, Settings::Instance().GetString(CheckString(L, 1), luaL_optstring(L, 2, "")));
    return 1;
}
int GetBool(lua_State* L) {
    Push(L, Settings::Instance().GetBool(CheckString(L, 1), lua_toboolean(L, 2) != 0));
    return 1;
}

}  // namespace

void BindSettings(lua_State* L) {
    ClassBuilder(L, "Settings", "Reads of the merged settings")
        .Function("GetString", GetString, "fun(key: string, fallback?: string): string")
        .Function("GetBool", GetBool, "fun(key: string, fallback?: boolean): boolean");
}

}  // namespace dh::lua
