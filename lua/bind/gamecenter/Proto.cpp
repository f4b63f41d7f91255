// Proto: the game-center facade (server list, signs, request key), and Proto.SocialProto for
// requests the scripts build themselves: {Server = url} whose Call(self, request) sends a table
// of ProtoRequest's fields (Method, Sign, Route, BodyBytes, Args, OnSuccess, OnFailed,
// OnResponse(request, parse), OnData(parse)); Proto.HandleResponse(request, ok) runs its
// OnSuccess or OnFailed.
#include "gamecenter/Proto.h"

#include <optional>

#include "engine/core/Engine.h"
#include "gamecenter/ProtoServer.h"
#include "lua/CallGuard.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

// Metatables of tables. Not "dh.<Class>": those names belong to the instance metatables of
// bound classes.
constexpr const char* kServerMeta = "dh:ProtoServer";
// Registry key under which the one metatable shared by all mServerList tables is kept.
constexpr const char* kServerListMeta = "dh:ProtoServerList";

// Returns the class table itself, so Proto.Instance:GetProtoSign(...) passes the same table that
// First compares with argument 1.
int ProtoInstance(lua_State* L) {
    lua_getglobal(L, "Proto");
    return 1;
}
int ProtoLoginTable(lua_State* L) {
    lua_getglobal(L, "ProtoLogin");
    return 1;
}

// ---- Proto.mServerList is a view of the process-wide list: reads, writes (nil removes) and
// pairs() go to it.
int ServerListIndex(lua_State* L) {
    const auto& list = Proto::mServerList();
    auto it = list.find(std::string(CheckString(L, 2)));
    // Returning no result from __index makes the script read nil for an unknown server name.
    if (it == list.end()) return 0;
    Push(L, it->second);
    return 1;
}
int ServerListNewIndex(lua_State* L) {
    // Both arguments are checked before the list is touched, so a value of the wrong type raises
    // and leaves the list as it was. A nil value skips the string check because it means removal.
    const std::string_view name = CheckString(L, 2);
    const bool remove = lua_isnil(L, 3);
    const std::string_view url = remove ? std::string_view() : CheckString(L, 3);
    if (remove)
        Proto::mServerList().erase(std::string(name));
    else
        Proto::mServerList()[std::string(name)] = std::string(url);
    return 0;
}
// The table the script holds is empty, so a plain traversal would find nothing. This copies the
// list into a fresh table and returns the three values a generic for needs: next, the copy and a
// nil start key. Because the loop walks a copy, adding or removing servers through mServerList
// inside it does not disturb the traversal.
int ServerListPairs(lua_State* L) {
    lua_getglobal(L, "next");
    lua_newtable(L);
    for (const auto& [name, url] : Proto::mServerList()) {
        Push(L, url);
        lua_setfield(L, -2, name.c_str());
    }
    lua_pushnil(L);
    return 3;
}
int ServerList(lua_State* L) {
    // This table must stay empty: Lua calls __index and __newindex only for keys the table itself
    // lacks, so a stored key would hide the real list.
    lua_newtable(L);
    // The metatable is pushed whether or not it already existed; only the first call, which
    // creates it, has to fill in the methods.
    if (luaL_newmetatable(L, kServerListMeta)) {
        static const luaL_Reg methods[] = {{"__index", Guarded<ServerListIndex>},
                                           {"__newindex", Guarded<ServerListNewIndex>},
                                           {"__pairs", Guarded<ServerListPairs>},
                                           {nullptr, nullptr}};
        luaL_setfuncs(L, methods, 0);
    }
    lua_setmetatable(L, -2);
    return 1;
}

int GameServer(lua_State* L) {
    Push(L, Proto::GameServer());
    return 1;
}
int GetOpenId(lua_State* L) {
    Push(L, Proto::Instance().GetOpenId());
    return 1;
}
int GetDeviceId(lua_State* L) {
    Push(L, Proto::GetDeviceId());
    return 1;
}
// With Proto.GetProtoSign(3, 7) First gives 1 and the numbers are read from 1 and 2; with
// Proto:GetProtoSign(3, 7) it gives 2 and they are read from 2 and 3.
int GetProtoSign(lua_State* L) {
    const int a = First(L, "Proto");
    Push(L, Proto::GetProtoSign(static_cast<int32_t>(luaL_checkinteger(L, a)),
                                static_cast<int32_t>(luaL_checkinteger(L, a + 1))));
    return 1;
}
int GetServers(lua_State* L) {
    Proto::GetServers(ValueType<ProtoResponseParse>::Check(L, First(L, "Proto")));
    return 0;
}
int GetCryptKey(lua_State* L) {
    Push(L, Proto::Instance().GetCryptKey());
    return 1;
}
int HandleResponseCode(lua_State*) {
    return 0;
}

// ---- script requests

constexpr const char* kRequestCallbacks[] = {"OnSuccess", "OnFailed", "OnResponse", "OnData"};

// Raises unless every callback field of the request table is a function or nil; runs before
// any C++ object of the caller exists (the error unwinds past them).
void CheckRequestCallbacks(lua_State* L, int table) {
    for (const char* name : kRequestCallbacks) {
        lua_getfield(L, table, name);
        const bool ok = lua_isnil(L, -1) || lua_isfunction(L, -1);
        // The value is popped before a possible raise, so each round leaves the stack level as it
        // found it.
        lua_pop(L, 1);
        if (!ok) luaL_error(L, "request.%s must be a function or nil", name);
    }
}
// The function in field `name` of the table at `table`, checked by CheckRequestCallbacks.
std::optional<LuaRef> FieldFunction(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return std::nullopt;
    }
    // Pop takes the function off the stack, so this path leaves the stack as level as the early
    // return does.
    return LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
}
// The fallback stands in for nil only. With the fallback "POST", a missing Method gives "POST", a
// number gives its text, and false or a table gives an empty string.
std::string FieldString(lua_State* L, int table, const char* name, const char* fallback) {
    lua_getfield(L, table, name);
    std::string value = lua_isnil(L, -1) ? std::string(fallback) : OptString(L, -1);
    lua_pop(L, 1);
    return value;
}

// Calls `fn` with the request table and, when given, the answer; errors are logged after
// `prefix`.
void CallScript(const LuaRef& fn, const LuaRef* request, const ProtoResponseParse* parse,
                const char* prefix) {
    // The answer can arrive after the coroutine that sent the request has ended, so the call is
    // made on the main state; without one the callback is dropped.
    lua_State* main = fn.MainState();
    if (!main) return;
    fn.Push(main);
    // Counts what is pushed above the function: OnSuccess and OnFailed get 0 arguments, OnData 1
    // (the answer) and OnResponse 2 (request table, then answer).
    int args = 0;
    if (request) request->Push(main), ++args;
    if (parse) ValueType<ProtoResponseParse>::Push(main, *parse), ++args;
    if (auto error = ProtectedCall(main, args, 0)) LogLuaError(prefix, *error);
}

// Every read builds a new table that starts with the current game server, so a script may change
// Server on its own table without affecting others. The metatable supplies Call and must have been
// registered by RegisterServer; otherwise nil would be set as the metatable and Call would be
// missing.
int SocialProtoServer(lua_State* L) {
    lua_newtable(L);
    Push(L, Proto::GameServer());
    lua_setfield(L, -2, "Server");
    luaL_getmetatable(L, kServerMeta);
    lua_setmetatable(L, -2);
    return 1;
}
// Turns the script's request table into a ProtoRequest and sends it to the server named in self.
// Plain fields are copied now, so later changes to the table do not alter what was put in the
// request, while the callbacks are held as references for when the answer comes.
int ServerCall(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TTABLE);
    CheckRequestCallbacks(L, 2);
    // Server is read at call time, so an address the script assigned after fetching SocialProto is
    // the one used.
    const std::string server = FieldString(L, 1, "Server", "");
    auto onSuccess = FieldFunction(L, 2, "OnSuccess");
    auto onFailed = FieldFunction(L, 2, "OnFailed");
    auto onResponse = FieldFunction(L, 2, "OnResponse");
    auto onData = FieldFunction(L, 2, "OnData");
    auto request = std::make_shared<ProtoRequest>();
    request->Method = FieldString(L, 2, "Method", "POST");
    request->Sign = FieldString(L, 2, "Sign", "");
    request->Route = FieldString(L, 2, "Route", "");
    request->BodyBytes = FieldString(L, 2, "BodyBytes", "");
    lua_getfield(L, 2, "Args");
    // Index -1 stays valid inside StringList because each element is popped before the next is
    // read. A missing Args gives an empty list.
    request->Args = StringList(L, -1);
    lua_pop(L, 1);
    request->StartTime =
        static_cast<float>(engine::Engine::Current().GetTime().realtimeSinceStartup);
    // OnResponse receives the script's own table, with any extra fields it put there, not a
    // rebuilt one. A copy is pushed because Pop consumes the top value.
    lua_pushvalue(L, 2);
    LuaRef table = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    // A handler is set only for a callback that was given, so the others stay empty in the
    // request. The lambdas hold the Lua references by value because they outlive this function's
    // locals.
    if (onSuccess)
        request->OnSuccess = [fn = *onSuccess] {
            CallScript(fn, nullptr, nullptr, "Proto OnSuccess: ");
        };
    if (onFailed)
        request->OnFailed = [fn = *onFailed] {
            CallScript(fn, nullptr, nullptr, "Proto OnFailed: ");
        };
    if (onResponse)
        request->OnResponse = [fn = *onResponse, table](ProtoRequest&, ProtoResponseParse& parse) {
            CallScript(fn, &table, &parse, "Proto OnResponse: ");
        };
    if (onData)
        request->OnData = [fn = *onData](ProtoResponseParse& parse) {
            CallScript(fn, nullptr, &parse, "Proto OnData: ");
        };
    ProtoServer::Create(server)->Call(std::move(request));
    return 0;
}
// Builds the shared metatable whose __index is a table holding Call. The first setfield stores the
// function in that inner table, the second stores the inner table in the metatable, and the final
// pop leaves the stack as it was.
void RegisterServer(lua_State* L) {
    luaL_newmetatable(L, kServerMeta);
    lua_newtable(L);
    lua_pushcfunction(L, Guarded<ServerCall>);
    lua_setfield(L, -2, "Call");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}
int HandleResponse(lua_State* L) {
    const int a = First(L, "Proto");
    // Anything but a table is ignored without an error, so scripts may pass nil when there is no
    // request.
    if (!lua_istable(L, a)) return 0;
    CheckRequestCallbacks(L, a);
    // A missing second argument counts as false and so selects OnFailed. The chosen callback runs
    // at once, with no arguments, before this returns.
    auto callback = FieldFunction(L, a, lua_toboolean(L, a + 1) ? "OnSuccess" : "OnFailed");
    if (callback) CallScript(*callback, nullptr, nullptr, "Proto HandleResponse: ");
    return 0;
}

}  // namespace

void BindProto(lua_State* L) {
    // Creates the metatable before the class exists, so the first read of SocialProto already
    // finds it.
    RegisterServer(L);
    ClassBuilder(L, "Proto", "The game-center facade: server list, signs, request key")
        .StaticProperty("Instance", ProtoInstance, nullptr, "Proto")
        .StaticProperty("Login", ProtoLoginTable, nullptr, "ProtoLogin")
        .StaticProperty("mServerList", ServerList, nullptr, "table<string, string>")
        .StaticProperty("GameServer", GameServer, nullptr, "string")
        .StaticProperty("SocialProto", SocialProtoServer, nullptr, "table")
        .Function("GetOpenId", GetOpenId, "fun(): string")
        .Function("GetDeviceId", GetDeviceId, "fun(): string")
        .Function("GetProtoSign", GetProtoSign, "fun(id: integer, func: integer): string")
        .Function("GetServers", GetServers, "fun(parse: ProtoResponseParse)")
        .Function("GetCryptKey", GetCryptKey, "fun(): string")
        .Function("HandleResponse", HandleResponse, "fun(request: table, isSuccess: boolean)")
        .Function("HandleResponseCode", HandleResponseCode,
                  "fun(code: integer, request: any, parse: any)");
}

}  // namespace dh::lua
