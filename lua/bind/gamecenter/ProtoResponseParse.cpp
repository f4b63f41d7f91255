// ProtoResponseParse: a parsed answer as a value (a copy: the server's shared answer is
// overwritten by the next one). GetArray and GetObject give JSON values as rapidjson.decode
// does.
#include "gamecenter/ProtoResponseParse.h"

#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"
#include "lua/modules/LuaRapidJson.h"

namespace dh::lua {
namespace {

using ParseValue = ValueType<ProtoResponseParse>;

// Copies a C++ list into a Lua sequence, shifting each index by one: element 0 lands at 1, element
// 1 at 2. An empty list gives an empty table, not nil, so scripts can loop over the result without
// a test.
template <class List>
void PushList(lua_State* L, const List& list) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        Push(L, list[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

// The optional third argument is the default handed to the lookup, 0 when left out. It is narrowed
// to 32 bits; GetInt64 takes the full Lua integer.
int GetInt(lua_State* L) {
    Push(L, ParseValue::Check(L, 1).GetInt(CheckString(L, 2),
                                           static_cast<int32_t>(luaL_optinteger(L, 3, 0))));
    return 1;
}
int GetInt64(lua_State* L) {
    Push(L, ParseValue::Check(L, 1).GetInt64(CheckString(L, 2), luaL_optinteger(L, 3, 0)));
    return 1;
}
int GetFloat(lua_State* L) {
    Push(L, ParseValue::Check(L, 1).GetFloat(CheckString(L, 2),
                                             static_cast<float>(luaL_optnumber(L, 3, 0))));
    return 1;
}
int GetString(lua_State* L) {
    ProtoResponseParse& p = ParseValue::Check(L, 1);
    // The key is checked first, so a bad one raises before OptString has built the default text. A
    // missing default becomes an empty string.
    std::string_view key = CheckString(L, 2);
    Push(L, p.GetString(key, OptString(L, 3)));
    return 1;
}
// A missing default reads as false, and by Lua's rules any value but nil and false counts as true,
// including 0.
int GetBool(lua_State* L) {
    Push(L, ParseValue::Check(L, 1).GetBool(CheckString(L, 2), lua_toboolean(L, 3)));
    return 1;
}
int GetStrings(lua_State* L) {
    PushList(L, ParseValue::Check(L, 1).GetStrings(CheckString(L, 2)));
    return 1;
}
int GetInts(lua_State* L) {
    PushList(L, ParseValue::Check(L, 1).GetInts(CheckString(L, 2)));
    return 1;
}
// A JSON value as scripts get it from rapidjson.decode (objects and arrays as marked tables,
// null as rapidjson.null); nil for none.
void PushJson(lua_State* L, const Json* value) {
    if (!value) {
        lua_pushnil(L);
        return;
    }
    // Reuses the module if it is already loaded and opens it otherwise; the final 0 keeps it from
    // being set as a global.
    luaL_requiref(L, "rapidjson", luaopen_rapidjson, 0);
    lua_getfield(L, -1, "decode");
    // Drops the module table from under its decode function, so that the function, its one
    // argument and then its result are all that remains.
    lua_remove(L, -2);
    Push(L, value->dump());  // the text is a Lua string before the call can raise
    lua_call(L, 1, 1);
}
// The pointer refers to data inside the answer at argument 1, which stays on the stack while
// PushJson turns the value into text and decodes it. The script gets its own tables, so changing
// them leaves the answer alone.
int GetArray(lua_State* L) {
    const ProtoResponseParse& p = ParseValue::Check(L, 1);
    PushJson(L, p.GetArray(CheckString(L, 2)));
    return 1;
}
int GetObject(lua_State* L) {
    const ProtoResponseParse& p = ParseValue::Check(L, 1);
    PushJson(L, p.GetObject(CheckString(L, 2)));
    return 1;
}
// Bound as a method, so scripts write parse:parseText() with the call brackets although it only
// reads a field.
int ParseText(lua_State* L) {
    Push(L, ParseValue::Check(L, 1).parseText);
    return 1;
}

}  // namespace

void BindProtoResponseParse(lua_State* L) {
    ParseValue(L, "ProtoResponseParse",
               "A game-center answer (a copy), handed to OnResponse, OnData and ondata callbacks")
        .Method("GetInt", GetInt, "fun(key: string, def?: integer): integer")
        .Method("GetInt64", GetInt64, "fun(key: string, def?: integer): integer")
        .Method("GetFloat", GetFloat, "fun(key: string, def?: number): number")
        .Method("GetString", GetString, "fun(key: string, def?: string): string")
        .Method("GetBool", GetBool, "fun(key: string, def?: boolean): boolean")
        .Method("GetStrings", GetStrings, "fun(key: string): string[]")
        .Method("GetInts", GetInts, "fun(key: string): integer[]")
        .Method("GetArray", GetArray, "fun(key: string): table?")
        .Method("GetObject", GetObject, "fun(key: string): any")
        .Method("parseText", ParseText, "fun(): string");
}

}  // namespace dh::lua
