#pragma once
// The script environment: the built-in native modules and the bindings of the script-visible
// classes. Each subsystem's bindings live in lua/bind/<subsystem>/, one file per class, and
// one Bind<Subsystem> entry point registers them; later subsystems add theirs to the list.
#include <lua.hpp>

namespace dh::lua {

class LuaEnv;

// What every script environment of the system gets: require("pb"), require("rapidjson") and
// every binding.
void SetUpScriptEnvironment(LuaEnv& env);

// Every binding, in one interpreter.
void OpenBindings(lua_State* L);

void BindEngine(lua_State* L);
void BindCore(lua_State* L);
void BindBoot(lua_State* L);
void BindContent(lua_State* L);
void BindGameCenter(lua_State* L);
void BindSdk(lua_State* L);
void BindSession(lua_State* L);
void BindUi(lua_State* L);
void BindEffects(lua_State* L);

}  // namespace dh::lua
