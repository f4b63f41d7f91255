#pragma once
// Opens every binding of the script-visible classes in one interpreter. Each subsystem has
// one file here with its Bind<Subsystem> function; later subsystems add theirs to the list.
#include <lua.hpp>

namespace dh::lua {

class LuaEnv;

void OpenBindings(lua_State* L);
// The one set-up of a script environment: the native modules "pb" and "rapidjson" and every
// binding. The Lua host, `deckhand lua` and `deckhand stubs` use it.
void SetUpScriptEnvironment(LuaEnv& env);

void BindEngine(lua_State* L);
void BindCore(lua_State* L);
void BindBoot(lua_State* L);
void BindContent(lua_State* L);
void BindGameCenter(lua_State* L);

}  // namespace dh::lua
