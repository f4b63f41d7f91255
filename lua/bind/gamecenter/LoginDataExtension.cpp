// LoginDataExtension: queries of the account record.
#include "gamecenter/LoginDataExtension.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

// Gives scripts the candy count, which is asked of the account record anew at each call and
// returned as an integer, with no arguments read.
int GetCandyNum(lua_State* L) {
    Push(L, LoginDataExtension::GetCandyNum());
    return 1;
}

}  // namespace

void BindLoginDataExtension(lua_State* L) {
    ClassBuilder(L, "LoginDataExtension", "Queries of the account record")
        .Function("GetCandyNum", GetCandyNum, "fun(): integer");
}

}  // namespace dh::lua
