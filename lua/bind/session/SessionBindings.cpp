/*
 * Registers the session's script classes in one Lua state, NetWork first.
 */
#include "lua/bind/session/SessionBindings.h"

#include "lua/bind/Bindings.h"

namespace dh::lua {

void BindSession(lua_State* L) {
    BindNetWork(L);
    BindQvPokerInfo(L);
    BindOutPokerInfos(L);
    BindRoundMoneyInfo(L);
}

}  // namespace dh::lua
