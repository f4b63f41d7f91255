// PlayerPrebWebGL: the preferences store for scripts.
#include "sdk/PlayerPrebWebGL.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/sdk/SdkBindings.h"

namespace dh::lua {
namespace {

using P = PlayerPrebWebGL;
// Gives scripts typed reads and writes by key, with the key at index 1 for every keyed call. These
// functions therefore need a dot: with a colon the class table would land at index 1 and raise a
// Lua error. A numeric key is accepted as its text, so 5 and "5" name the same entry.
std::string Key(lua_State* L) {
    return luaL_checkstring(L, 1);
}

int GetString(lua_State* L) {
    Push(L, P::GetString(Key(L), luaL_optstring(L, 2, "")));
    return 1;
}
int GetInt(lua_State* L) {
    // An absent or nil default becomes 0, while 2.5 raises an error because it has no integer
    // form. The cast keeps the low 32 bits, so 4294967297 turns into 1.
    Push(L, P::GetInt(Key(L), static_cast<int32_t>(luaL_optinteger(L, 2, 0))));
    return 1;
}
int GetFloat(lua_State* L) {
    Push(L, P::GetFloat(Key(L), static_cast<float>(luaL_optnumber(L, 2, 0))));
    return 1;
}
int SetString(lua_State* L) {
    P::SetString(Key(L), luaL_checkstring(L, 2));
    return 0;
}
int SetInt(lua_State* L) {
    P::SetInt(Key(L), static_cast<int32_t>(luaL_checkinteger(L, 2)));
    return 0;
}
int SetFloat(lua_State* L) {
    // A Lua number is normally a double, so narrowing loses digits: 0.1 becomes about 0.100000001
    // and need not compare equal to the script's value later.
    P::SetFloat(Key(L), static_cast<float>(luaL_checknumber(L, 2)));
    return 0;
}
int HasKey(lua_State* L) {
    Push(L, P::HasKey(Key(L)));
    return 1;
}
int DeleteKey(lua_State* L) {
    P::DeleteKey(Key(L));
    return 0;
}
int DeleteAll(lua_State*) {
    P::DeleteAll();
    return 0;
}
int Save(lua_State*) {
    P::Save();
    return 0;
}

}  // namespace

void BindPlayerPrebWebGL(lua_State* L) {
    ClassBuilder(L, "PlayerPrebWebGL", "The preferences store")
        .Function("GetString", GetString, "fun(key: string, defaultValue: string?): string")
        .Function("GetInt", GetInt, "fun(key: string, defaultValue: integer?): integer")
        .Function("GetFloat", GetFloat, "fun(key: string, defaultValue: number?): number")
        .Function("SetString", SetString, "fun(key: string, value: string)")
        .Function("SetInt", SetInt, "fun(key: string, value: integer)")
        .Function("SetFloat", SetFloat, "fun(key: string, value: number)")
        .Function("HasKey", HasKey, "fun(key: string): boolean")
        .Function("DeleteKey", DeleteKey, "fun(key: string)")
        .Function("DeleteAll", DeleteAll, "fun()")
        .Function("Save", Save, "fun()");
}

}  // namespace dh::lua
