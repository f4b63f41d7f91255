#pragma once
// The game-center classes for scripts, one file each, and the argument helpers they share.
// Plain singletons are their class tables: `Proto.Instance.Login:Call_CheckSession(ok, fail,
// args)` and `Proto.GetDeviceId()` both work, the table itself standing for self.
#include <lua.hpp>
#include <string>
#include <vector>

namespace dh::lua {

void BindProtoResponseParse(lua_State* L);
void BindProtoError(lua_State* L);
void BindProtoLogin(lua_State* L);
void BindProtoPurchase(lua_State* L);
void BindProto(lua_State* L);
void BindWebRequest(lua_State* L);
void BindLoginToPVEServer(lua_State* L);
void BindUserInfo(lua_State* L);
void BindLocalUser(lua_State* L);
void BindLoginDataExtension(lua_State* L);

// Index of the first real argument: 2 when argument 1 is the class table itself (a colon call).
int First(lua_State* L, const char* className);
// The string (or number) at `index` as text, empty for anything else.
std::string OptString(lua_State* L, int index);
// The sequence at `index` as texts (see OptString), empty when it is not a table.
std::vector<std::string> StringList(lua_State* L, int index);

}  // namespace dh::lua
