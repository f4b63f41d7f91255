// LuaManagerPVP: the Lua host.
#include "boot/LuaManagerPVP.h"

#include "boot/LuaUpdater.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/boot/BootBindings.h"

namespace dh::lua {
namespace {

LuaManagerPVP& Manager(lua_State* L) {
    // CheckObject raises on a missing, destroyed or wrong object, so the dereference never sees
    // null. The methods below call this first, before they create C++ objects that an error would
    // skip over.
    return *CheckObject<LuaManagerPVP>(L, 1, "LuaManagerPVP");
}

int Instance(lua_State* L) {
    PushObject(L, LuaManagerPVP::Instance(), "LuaManagerPVP");
    return 1;
}
int GetPvpVersion(lua_State* L) {
    Push(L, LuaManagerPVP::pvpVersion);
    return 1;
}
int SetPvpVersion(lua_State* L) {
    // A static setter has no self, so the new value is argument 1. The 64-bit Lua integer is
    // narrowed to 32 bits.
    LuaManagerPVP::pvpVersion = static_cast<int32_t>(luaL_checkinteger(L, 1));
    return 0;
}
// SetPVPVersion(parse): any parsed response with GetInt(key, default), read as
// parse:GetInt("pvpVersion", -1).
int SetPVPVersion(lua_State* L) {
    luaL_checkany(L, 1);
    // Drops surplus arguments, so the response is alone in slot 1 and the call is built directly
    // above it.
    lua_settop(L, 1);
    lua_getfield(L, 1, "GetInt");
    // The response goes in again as the first argument, which is what a colon call does; with the
    // key and the default that makes the three arguments of the call.
    lua_pushvalue(L, 1);
    lua_pushstring(L, "pvpVersion");
    lua_pushinteger(L, -1);
    lua_call(L, 3, 1);
    LuaManagerPVP::SetPVPVersion(static_cast<int32_t>(luaL_checkinteger(L, -1)));
    return 0;
}
// CustomLoader(filepath) → bytes or nil, and the rewritten path.
int ManagerCustomLoader(lua_State* L) {
    const std::string_view name = CheckString(L, 1);
    // The loader rewrites its argument, so it gets an own copy and not the view into the Lua
    // string.
    std::string path(name);
    std::optional<std::string> bytes = LuaManagerPVP::CustomLoader(path);
    if (bytes)
        Push(L, *bytes);
    else
        lua_pushnil(L);
    // Pushed even when no bytes were found: the nil above keeps the path in second place.
    Push(L, path);
    return 2;
}
int HasGameStart(lua_State* L) {
    Push(L, Manager(L).HasGameStart());
    return 1;
}
int GetUpdater(lua_State* L) {
    PushObject(L, Manager(L).GetLuaUpdater(), "LuaUpdater");
    return 1;
}
int SetUpdater(lua_State* L) {
    LuaManagerPVP& m = Manager(L);
    // Nil, a destroyed object or another type all arrive as null here, without an error; a script
    // clears the updater by assigning nil.
    m.SetLuaUpdater(ToObjectOf<LuaUpdater>(L, 2));
    return 0;
}
// The routines run on the manager; scripts get a Wait to yield on.
int LoadRes(lua_State* L) {
    LuaManagerPVP& m = Manager(L);
    // The routine is handed to the manager at the call itself, whether or not the script ever
    // yields on the Wait.
    PushWait(L, engine::Wait::For(m.StartCoroutine(m.LoadRes())));
    return 1;
}
int LoadAllAssetsAsync(lua_State* L) {
    LuaManagerPVP& m = Manager(L);
    PushWait(L, engine::Wait::For(m.StartCoroutine(m.LoadAllAssetsAsync())));
    return 1;
}
int GetLuaEnv(lua_State* L) {
    // The pushed value holds the environment weakly, so a script that keeps it does not keep the
    // environment alive.
    PushLuaEnv(L, Manager(L).GetLuaEnv());
    return 1;
}
int OnInit(lua_State* L) {
    Manager(L).OnInit();
    return 0;
}
int StartGame(lua_State* L) {
    Manager(L).StartGame();
    return 0;
}
int ReloadScript(lua_State* L) {
    LuaManagerPVP& m = Manager(L);
    // The manager fills slot 1 in a colon call, so the script's first own argument is number 2.
    m.ReloadScript(CheckString(L, 2));
    return 0;
}
int SafeDoString(lua_State* L) {
    LuaManagerPVP& m = Manager(L);
    m.SafeDoString(CheckString(L, 2));
    return 0;
}
int StartHotfix(lua_State* L) {
    LuaManagerPVP& m = Manager(L);
    // Lua truth applies: a missing argument or nil counts as false, while 0 counts as true.
    m.StartHotfix(lua_toboolean(L, 2));
    return 0;
}
int StopHotfix(lua_State* L) {
    Manager(L).StopHotfix();
    return 0;
}
int Restart(lua_State* L) {
    Manager(L).Restart();
    return 0;
}
int Dispose(lua_State* L) {
    Manager(L).Dispose();
    return 0;
}
int TrellCallLua(lua_State* L) {
    LuaManagerPVP& m = Manager(L);
    const std::string_view method = CheckString(L, 2);
    const std::string_view args = CheckString(L, 3);
    // Both arguments are read before the copies are made. The views point into Lua strings that
    // the argument slots keep alive.
    m.TrellCallLua(std::string(method), std::string(args));
    return 0;
}

}  // namespace

// StaticProperty and Function entries read their arguments from slot 1; Property and Method
// entries expect the manager there and their own arguments from slot 2. An entry moved from one
// kind to the other needs its slots changed as well.
void BindLuaManagerPVP(lua_State* L) {
    ClassBuilder(L, "LuaManagerPVP", "The Lua host")
        .StaticProperty("Instance", Instance, nullptr, "LuaManagerPVP")
        .StaticProperty("pvpVersion", GetPvpVersion, SetPvpVersion, "integer")
        .Function("CustomLoader", ManagerCustomLoader, "fun(filepath: string): string?, string")
        .Function("SetPVPVersion", SetPVPVersion, "fun(parse: ProtoResponseParse)")
        .Property("HasGameStart", HasGameStart, nullptr, "boolean")
        .Property("luaUpdater", GetUpdater, SetUpdater, "LuaUpdater?")
        .Method("LoadRes", LoadRes, "fun(): Wait")
        .Method("LoadAllAssetsAsync", LoadAllAssetsAsync, "fun(): Wait")
        .Method("GetLuaEnv", GetLuaEnv, "fun(): LuaEnv?")
        .Method("OnInit", OnInit, "fun()")
        .Method("StartGame", StartGame, "fun()")
        .Method("ReloadScript", ReloadScript, "fun(scriptName: string)")
        .Method("SafeDoString", SafeDoString, "fun(scriptContent: string)")
        .Method("StartHotfix", StartHotfix, "fun(restart: boolean)")
        .Method("StopHotfix", StopHotfix, "fun()")
        .Method("Restart", Restart, "fun()")
        .Method("Dispose", Dispose, "fun()")
        .Method("TrellCallLua", TrellCallLua, "fun(method: string, args: string)");
}

}  // namespace dh::lua
