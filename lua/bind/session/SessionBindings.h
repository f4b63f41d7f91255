#pragma once
// The real-time session's classes for scripts: NetWork, and the fast record bindings of the
// card-mode messages qvpokerinfo, outpokerinfos and roundmoneyinfo (records are plain Lua
// tables with the messages' fields; Encode and Decode go straight through the compiled message
// classes, without the descriptors the "pb" module walks).
#include <lua.hpp>

namespace dh::lua {

void BindNetWork(lua_State* L);
void BindQvPokerInfo(lua_State* L);
void BindOutPokerInfos(lua_State* L);
void BindRoundMoneyInfo(lua_State* L);

}  // namespace dh::lua
