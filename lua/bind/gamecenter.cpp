// The game-center classes for scripts: Proto (and its Login calls, and SocialProto for requests
// the scripts build themselves), ProtoError, the parsed answers handed to data callbacks, WebRequest, LoginToPVEServer, UserInfo, LocalUser and the
// candy count. Plain singletons are their class tables: `Proto.Instance.Login:Call_CheckSession(
// ok, fail, args)` and `Proto.GetDeviceId()` both work, the table itself standing for self.
#include <map>
#include <optional>

#include "boot/LuaManagerPVP.h"
#include "core/CoroutineManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/LocalUser.h"
#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/LoginToPVEServer.h"
#include "gamecenter/Proto.h"
#include "gamecenter/ProtoServer.h"
#include "gamecenter/UserInfo.h"
#include "gamecenter/WebRequest.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaHandler.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/Bindings.h"

namespace dh::lua {
namespace {

// Value-type metatables. Not "dh.<Class>": those names belong to the instance metatables of
// bound classes (WebRequest is one).
constexpr const char* kParseMeta = "dh:ProtoResponseParse";
constexpr const char* kWebRequestMeta = "dh:WebRequest";
// This name and the next go on plain Lua tables and bring only metamethods. The two above mark
// userdata that hold a C++ object, so those also need a __gc.
constexpr const char* kServerMeta = "dh:ProtoServer";
constexpr const char* kServerListMeta = "dh:ProtoServerList";

// Index of the first real argument: 2 when argument 1 is the class table itself (a colon call).
int First(lua_State* L, const char* className) {
    lua_getglobal(L, className);
    // Raw identity, so no __eq runs. Proto:GetProtoSign(5, 7) has the table in slot 1 and gives 2;
    // Proto.GetProtoSign(5, 7) has 5 there and gives 1. Callers then count every argument from the
    // returned index.
    const bool self = lua_rawequal(L, 1, -1);
    lua_pop(L, 1);
    return self ? 2 : 1;
}

// Never raises, so it may run while C++ objects are alive. Strings and numbers give their text (3
// becomes "3"); a missing argument, nil, a boolean or a table gives "". The explicit size keeps
// zero bytes inside binary data. A number is converted in place on the stack, so it must not be
// used on a key that lua_next still needs.
std::string OptString(lua_State* L, int index) {
    size_t size = 0;
    const char* s = lua_isstring(L, index) ? lua_tolstring(L, index, &size) : nullptr;
    return s ? std::string(s, size) : std::string();
}

// Raises the argument error before any C++ object of the caller exists.
void CheckOptionalFunction(lua_State* L, int index) {
    luaL_argexpected(L, lua_isnoneornil(L, index) || lua_isfunction(L, index), index, "function or nil");
}

// A Lua function (or nil) as a callback, checked with CheckOptionalFunction; errors in it are
// logged.
template <class... A>
std::function<void(A...)> Callback(lua_State* L, int index, const char* what) {
    // Nil becomes an empty std::function, which is how the C++ side sees that the script gave no
    // callback.
    if (lua_isnoneornil(L, index)) return nullptr;
    // LuaRef::Pop takes the top value, so a copy is pushed first and the caller's argument slots
    // stay where they were.
    lua_pushvalue(L, index);
    LuaHandler<A...> handler(LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L));
    // The lambda keeps the bare pointer `what` for as long as the callback lives, so callers must
    // pass a string literal or something that lasts as long.
    return [handler, what](A... args) {
        if (auto error = handler(args...)) engine::Log::Error(std::string(what) + ": " + error->message + "\n" + error->traceback);
    };
}

// ---- ProtoResponseParse (a copy: the server's shared answer is overwritten by the next one)
void PushParse(lua_State* L, const ProtoResponseParse& parse) {
    void* box = lua_newuserdatauv(L, sizeof(ProtoResponseParse), 0);
    // The copy is built in the raw block before the metatable goes on. In the other order, a
    // failed construction would leave __gc an object that was never made.
    new (box) ProtoResponseParse(parse);
    luaL_setmetatable(L, kParseMeta);
}
// Raises an argument error unless the value is userdata carrying kParseMeta, so the cast is
// reached only for boxes made by PushParse. The reference points into the userdata and is good
// only while Lua keeps that value alive.
ProtoResponseParse& CheckParse(lua_State* L, int index) {
    return *static_cast<ProtoResponseParse*>(luaL_checkudata(L, index, kParseMeta));
}
// Lua frees only the memory block, so the destructor has to be run by hand to release what the
// parse holds.
int ParseGc(lua_State* L) {
    CheckParse(L, 1).~ProtoResponseParse();
    return 0;
}
// The optional third argument is the default, 0 when left out. It is narrowed to 32 bits, so a
// default of 4294967297 arrives as 1; ParseGetInt64 keeps the full integer.
int ParseGetInt(lua_State* L) {
    Push(L, CheckParse(L, 1).GetInt(CheckString(L, 2), static_cast<int32_t>(luaL_optinteger(L, 3, 0))));
    return 1;
}
int ParseGetInt64(lua_State* L) {
    Push(L, CheckParse(L, 1).GetInt64(CheckString(L, 2), luaL_optinteger(L, 3, 0)));
    return 1;
}
int ParseGetFloat(lua_State* L) {
    Push(L, CheckParse(L, 1).GetFloat(CheckString(L, 2), static_cast<float>(luaL_optnumber(L, 3, 0))));
    return 1;
}
int ParseGetString(lua_State* L) {
    ProtoResponseParse& p = CheckParse(L, 1);
    std::string_view key = CheckString(L, 2);
    Push(L, p.GetString(key, OptString(L, 3)));
    return 1;
}
// The default follows Lua truth: left out or nil means false, and 0 means true.
int ParseGetBool(lua_State* L) {
    Push(L, CheckParse(L, 1).GetBool(CheckString(L, 2), lua_toboolean(L, 3)));
    return 1;
}
// Copies the list into a new sequence, so a script may change the result without touching the
// parse. An empty list gives an empty table, not nil, and can go straight into ipairs.
int ParseGetStrings(lua_State* L) {
    auto list = CheckParse(L, 1).GetStrings(CheckString(L, 2));
    lua_createtable(L, static_cast<int>(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        Push(L, list[i]);
        // The value is on top and the table just below it, hence -2. C++ counts from 0 and Lua
        // from 1, so list[0] lands at index 1.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}
int ParseGetInts(lua_State* L) {
    auto list = CheckParse(L, 1).GetInts(CheckString(L, 2));
    lua_createtable(L, static_cast<int>(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        Push(L, list[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}
// Registered beside the getters as a method, so scripts write parse:parseText() with the call;
// parse.parseText alone is the function.
int ParseText(lua_State* L) {
    Push(L, CheckParse(L, 1).parseText);
    return 1;
}
// Has to run before the first PushParse, because luaL_setmetatable looks the metatable up by name
// and would otherwise attach nothing. Methods sit in a table of their own behind __index, so
// indexing a parse reaches them and not __gc.
void RegisterParse(lua_State* L) {
    static const luaL_Reg methods[] = {{"GetInt", ParseGetInt},       {"GetInt64", ParseGetInt64},
                                       {"GetFloat", ParseGetFloat},   {"GetString", ParseGetString},
                                       {"GetBool", ParseGetBool},     {"GetStrings", ParseGetStrings},
                                       {"GetInts", ParseGetInts},     {"parseText", ParseText},
                                       {nullptr, nullptr}};
    luaL_newmetatable(L, kParseMeta);
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, ParseGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
}

// ---- Proto
int ProtoInstance(lua_State* L) {
    lua_getglobal(L, "Proto");
    return 1;
}
int ProtoLoginTable(lua_State* L) {
    lua_getglobal(L, "ProtoLogin");
    return 1;
}
// Proto.mServerList is a view of the process-wide list: reads, writes (nil removes) and pairs()
// go to it.
int ServerListIndex(lua_State* L) {
    const auto& list = Proto::mServerList();
    auto it = list.find(std::string(CheckString(L, 2)));
    // No result counts as nil for an __index metamethod, so an unknown server name reads as nil
    // rather than raising.
    if (it == list.end()) return 0;
    Push(L, it->second);
    return 1;
}
// Runs on every write, including a repeated one, because the view table itself stays empty: Lua
// calls __newindex only for absent keys. Storing anything in the view with a raw set would hide
// the real list for that name.
int ServerListNewIndex(lua_State* L) {
    const std::string_view name = CheckString(L, 2);
    const bool remove = lua_isnil(L, 3);
    // Both arguments are checked as views before a std::string is built, so an argument error has
    // nothing to unwind past. Erasing a name that isn't in the list does nothing.
    const std::string_view url = remove ? std::string_view() : CheckString(L, 3);
    if (remove)
        Proto::mServerList().erase(std::string(name));
    else
        Proto::mServerList()[std::string(name)] = std::string(url);
    return 0;
}
// Returns what pairs() expects: the iterator, the table and the first key. The loop walks a copy
// made here, so a script may add or remove servers through the view inside the loop, and will not
// meet those changes until it calls pairs() again.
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
// Each read of Proto.mServerList makes a new empty table, so two reads are not equal to each other
// yet reach the same list.
int ServerList(lua_State* L) {
    lua_newtable(L);
    // The metatable is pushed either way, but the result is nonzero only when it was just created,
    // so the metamethods are filled in once and later reads reuse them.
    if (luaL_newmetatable(L, kServerListMeta)) {
        static const luaL_Reg methods[] = {{"__index", ServerListIndex},
                                           {"__newindex", ServerListNewIndex},
                                           {"__pairs", ServerListPairs},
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
// Takes no arguments, so a dot call and a colon call work alike without First. The same goes for
// the other getters here that ignore their stack.
int GetOpenId(lua_State* L) {
    Push(L, Proto::Instance().GetOpenId());
    return 1;
}
int GetDeviceId(lua_State* L) {
    Push(L, Proto::GetDeviceId());
    return 1;
}
int GetProtoSign(lua_State* L) {
    const int a = First(L, "Proto");
    Push(L, Proto::GetProtoSign(static_cast<int32_t>(luaL_checkinteger(L, a)),
                                static_cast<int32_t>(luaL_checkinteger(L, a + 1))));
    return 1;
}
// The parse may be in slot 1 or 2 depending on the call form; anything but a parse userdata in
// that slot raises.
int GetServers(lua_State* L) {
    Proto::GetServers(CheckParse(L, First(L, "Proto")));
    return 0;
}
int GetCryptKey(lua_State* L) {
    Push(L, Proto::Instance().GetCryptKey());
    return 1;
}
// Accepts any arguments and returns nothing, so a script may call it without effect.
int HandleResponseCode(lua_State*) { return 0; }

// ---- Script requests: Proto.SocialProto is {Server = url} whose Call(self, request) sends a
// table of ProtoRequest's fields (Method, Sign, Route, BodyBytes, Args, OnSuccess, OnFailed,
// OnResponse(request, parse), OnData(parse)); Proto.HandleResponse(request, ok) runs its
// OnSuccess or OnFailed.

constexpr const char* kRequestCallbacks[] = {"OnSuccess", "OnFailed", "OnResponse", "OnData"};

// Raises unless every callback field of the request table is a function or nil; runs before any
// C++ object of the caller exists (the error unwinds past them).
void CheckRequestCallbacks(lua_State* L, int table) {
    for (const char* name : kRequestCallbacks) {
        // lua_getfield follows __index, so a request table may inherit its callbacks from a
        // prototype table.
        lua_getfield(L, table, name);
        const bool ok = lua_isnil(L, -1) || lua_isfunction(L, -1);
        lua_pop(L, 1);
        if (!ok) luaL_error(L, "request.%s must be a function or nil", name);
    }
}
// The function in field `name` of the table at `table`, checked by CheckRequestCallbacks.
std::optional<LuaRef> FieldFunction(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    // The type is tested again although CheckRequestCallbacks has passed, because an absent
    // callback is allowed: it gives nullopt, and the stack is left as it was found.
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return std::nullopt;
    }
    return LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
}
// The fallback stands in for nil only. With "POST" as fallback, a missing Method gives "POST",
// Method = "" stays empty, and Method = false also gives "" through OptString.
std::string FieldString(lua_State* L, int table, const char* name, const char* fallback) {
    lua_getfield(L, table, name);
    std::string value = lua_isnil(L, -1) ? std::string(fallback) : OptString(L, -1);
    lua_pop(L, 1);
    return value;
}
std::vector<std::string> StringList(lua_State* L, int index);

// Calls `fn` with the request table and, when given, the answer; errors are logged.
void CallScript(const LuaRef& fn, const LuaRef* request, const ProtoResponseParse* parse, const char* what) {
    lua_State* main = fn.MainState();
    // Without a main state the call is dropped quietly, since there is nowhere to run it.
    if (!main) return;
    fn.Push(main);
    int args = 0;
    // The order of the pushes is the order of the script's parameters: OnResponse gets the request
    // and then the parse, while OnData passes no request and finds the parse first. `args` must
    // match the number of pushes, or ProtectedCall would take the wrong stack slot for the
    // function.
    if (request) request->Push(main), ++args;
    if (parse) PushParse(main, *parse), ++args;
    if (auto error = ProtectedCall(main, args, 0))
        engine::Log::Error(std::string(what) + ": " + error->message + "\n" + error->traceback);
}

// Builds a new table on each read, with Server set to the game server of that moment. Changing
// Server on it affects only calls made through that same table, so a script that sets its own url
// must keep the table in a variable.
int SocialProtoServer(lua_State* L) {
    lua_newtable(L);
    Push(L, Proto::GameServer());
    lua_setfield(L, -2, "Server");
    luaL_getmetatable(L, kServerMeta);
    lua_setmetatable(L, -2);
    return 1;
}
// Called as server:Call(request), with the server table in slot 1 and the request in slot 2. The
// type and callback checks that can raise come first; then the fields are copied into a
// ProtoRequest, so later changes to the table's Route or Args don't reach the request being sent.
int ServerCall(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TTABLE);
    CheckRequestCallbacks(L, 2);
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
    // StringList can work with the relative index -1 because it pops each element before reading
    // the next, so the Args table is back on top every time. If Args is missing, nil is on top and
    // the list stays empty.
    request->Args = StringList(L, -1);
    lua_pop(L, 1);
    request->StartTime = static_cast<float>(engine::Engine::Current().GetTime().realtimeSinceStartup);
    // Pushes a second reference to the request table, not a copy of it. OnResponse therefore
    // receives the very table the script passed in, with any fields the script has added to it
    // since.
    lua_pushvalue(L, 2);
    LuaRef table = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    // A handler is set only when the script gave one; otherwise the std::function stays empty.
    // Each lambda holds its own LuaRef, which keeps the Lua function alive after this call has
    // returned.
    if (onSuccess) request->OnSuccess = [fn = *onSuccess] { CallScript(fn, nullptr, nullptr, "Proto OnSuccess"); };
    if (onFailed) request->OnFailed = [fn = *onFailed] { CallScript(fn, nullptr, nullptr, "Proto OnFailed"); };
    if (onResponse)
        request->OnResponse = [fn = *onResponse, table](ProtoRequest&, ProtoResponseParse& parse) {
            CallScript(fn, &table, &parse, "Proto OnResponse");
        };
    if (onData)
        request->OnData = [fn = *onData](ProtoResponseParse& parse) { CallScript(fn, nullptr, &parse, "Proto OnData"); };
    // Must stay last: the move gives the request away, and every field and handler has to be in
    // place by then.
    ProtoServer::Create(server)->Call(std::move(request));
    return 0;
}
// Puts Call in an inner table used as __index, so server tables find Call there while their own
// Server field is read directly.
void RegisterServer(lua_State* L) {
    luaL_newmetatable(L, kServerMeta);
    lua_newtable(L);
    lua_pushcfunction(L, ServerCall);
    lua_setfield(L, -2, "Call");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}
// Runs the callback at once and passes it nothing. A first argument that isn't a table is ignored
// without an error.
int HandleResponse(lua_State* L) {
    const int a = First(L, "Proto");
    if (!lua_istable(L, a)) return 0;
    CheckRequestCallbacks(L, a);
    // A missing second argument counts as false, so Proto.HandleResponse(request) runs OnFailed.
    // Only the chosen callback is fetched, though all four fields have been checked.
    auto callback = FieldFunction(L, a, lua_toboolean(L, a + 1) ? "OnSuccess" : "OnFailed");
    if (callback) CallScript(*callback, nullptr, nullptr, "Proto HandleResponse");
    return 0;
}

// ---- ProtoLogin
std::vector<std::string> StringList(lua_State* L, int index) {
    std::vector<std::string> out;
    if (!lua_istable(L, index)) return out;
    const lua_Integer n = luaL_len(L, index);
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_geti(L, index, i);
        // Elements that are not text become "" instead of being skipped, so positions hold: {"a",
        // true, 3} gives "a", "", "3".
        out.push_back(OptString(L, -1));
        lua_pop(L, 1);
    }
    return out;
}

// Members of a user message: a sequence of {key, value} pairs keeps its order; a plain table of
// key = value is sent in key order.
ProtoLogin::MessageArgs MessageMembers(lua_State* L, int index) {
    ProtoLogin::MessageArgs out;
    // `index` must be absolute, since the lua_next loop below reads the table while a key is on
    // top of the stack. Anything but a table gives an empty list.
    if (!lua_istable(L, index)) return out;
    const lua_Integer n = luaL_len(L, index);
    // A table with any sequence part takes this path, and its named fields are then ignored:
    // {{"a", 1}, b = 2} sends only a.
    if (n > 0) {
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_geti(L, index, i);
            if (lua_istable(L, -1)) {
                lua_geti(L, -1, 1);
                // The first lua_geti put the key on top, so the pair has moved down to -2.
                // Afterwards the key is at -2 and the value at -1. An element that isn't a table
                // is skipped.
                lua_geti(L, -2, 2);
                out.emplace_back(OptString(L, -2), OptString(L, -1));
                lua_pop(L, 2);
            }
            lua_pop(L, 1);
        }
        return out;
    }
    // lua_next gives no fixed order, so the map sorts the members: {b = 2, a = 1} is sent as a =
    // "1", b = "2" every time.
    std::map<std::string, std::string> sorted;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        // Only string keys are taken. lua_tostring on a number key would turn it into a string in
        // place and confuse the next lua_next; converting the value is harmless, as it is popped
        // right away.
        if (lua_type(L, -2) == LUA_TSTRING) sorted[lua_tostring(L, -2)] = OptString(L, -1);
        lua_pop(L, 1);
    }
    out.assign(sorted.begin(), sorted.end());
    return out;
}

using Call = void (ProtoLogin::*)(ProtoLogin::Callback, ProtoLogin::Callback, const ProtoLogin::Args&);
// A lua_CFunction carries no data of its own, so the member pointer is a template argument and
// each login call gets its own function. A new call with the same three parameters needs only
// another instantiation in BindProtoLogin.
template <Call call>
int LoginCall(lua_State* L) {
    const int a = First(L, "ProtoLogin");
    // Both callbacks are checked before either is built, because an error raised for the second
    // would skip the destructor of the first.
    CheckOptionalFunction(L, a);
    CheckOptionalFunction(L, a + 1);
    auto success = Callback<>(L, a, "Proto success");
    auto failed = Callback<>(L, a + 1, "Proto failed");
    (Proto::Instance().Login().*call)(std::move(success), std::move(failed), StringList(L, a + 2));
    return 0;
}
// Counted from `a`, the arguments are success, failed, id, func, cmd, args and ondata, so a colon
// call has success in slot 2 and ondata in slot 8. The optional ones may be nil but must keep
// their place, as ondata is read only from a + 6.
int CallUserMessage(lua_State* L) {
    const int a = First(L, "ProtoLogin");
    CheckOptionalFunction(L, a);
    CheckOptionalFunction(L, a + 1);
    // The last argument is checked this early because all checks that raise must be done before
    // `cmd` and the callbacks exist.
    CheckOptionalFunction(L, a + 6);
    auto id = static_cast<int32_t>(luaL_checkinteger(L, a + 2));
    auto func = static_cast<int32_t>(luaL_checkinteger(L, a + 3));
    std::string_view cmdText = CheckString(L, a + 4);
    std::string cmd(cmdText);
    auto success = Callback<>(L, a, "Proto success");
    auto failed = Callback<>(L, a + 1, "Proto failed");
    ProtoRequest::DataHandler ondata;
    if (!lua_isnoneornil(L, a + 6)) {
        lua_pushvalue(L, a + 6);
        LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
        ondata = [fn](ProtoResponseParse& parse) {
            lua_State* main = fn.MainState();
            if (!main) return;
            fn.Push(main);
            PushParse(main, parse);
            if (auto error = ProtectedCall(main, 1, 0))
                engine::Log::Error("Proto ondata: " + error->message + "\n" + error->traceback);
        };
    }
    // Keeps "no args" apart from "empty args": nil passes a null pointer, while {} passes a
    // pointer to an empty list. The pointer refers to the local below and is good only until this
    // function returns.
    const bool hasArgs = lua_istable(L, a + 5);
    ProtoLogin::MessageArgs args = MessageMembers(L, a + 5);
    Proto::Instance().Login().Call_UserMessage(std::move(success), std::move(failed), id, func, cmd,
                                               hasArgs ? &args : nullptr, std::move(ondata));
    return 0;
}
int SaveLoginData(lua_State*) {
    Proto::Instance().Login().SaveLoginData();
    return 0;
}
int DeleteLoginData(lua_State*) {
    Proto::Instance().Login().DeleteLoginData();
    return 0;
}
int ClearLoginData(lua_State*) {
    Proto::Instance().Login().ClearLoginData();
    return 0;
}
int GetIsCallLogin(lua_State* L) {
    Push(L, Proto::Instance().Login().isCallLogin);
    return 1;
}
int GetPlayerOpenId(lua_State* L) {
    Push(L, Proto::Instance().Login().PlayerOpenId());
    return 1;
}
// The setter of a static property finds the new value in slot 1, as there is no object before it.
int SetPlayerOpenId(lua_State* L) {
    Proto::Instance().Login().SetPlayerOpenId(std::string(CheckString(L, 1)));
    return 0;
}
// A snapshot of the account record's scalar fields.
int GetLoginData(lua_State* L) {
    // Bound by reference and copied field by field, so writing to the returned table does not
    // change the account record. The script sees newer values by reading LoginData again.
    const LoginData& d = Proto::Instance().Login().LoginData();
    lua_newtable(L);
    // A generic lambda, because the fields differ in type and each one picks its own Push
    // overload.
    auto field = [&](const char* name, auto value) {
        Push(L, value);
        lua_setfield(L, -2, name);
    };
    field("UId", d.UId);
    field("OpenId", d.OpenId);
    field("Device", d.Device);
    field("IsValidSession", d.IsValidSession);
    field("IsRealName", d.IsRealName);
    field("Gold", d.Gold);
    field("BatGold", d.BatGold);
    field("Discount", d.Discount);
    field("totalPay", d.totalPay);
    field("newFish", d.newFish);
    field("del", d.del);
    // The nickname is in a separate part of the record that may be null; scripts then get ""
    // rather than nil.
    field("nickName", d.accountCenterData ? d.accountCenterData->nickName : std::string());
    return 1;
}
int GetCandyNum(lua_State* L) {
    Push(L, LoginDataExtension::GetCandyNum());
    return 1;
}

// ---- WebRequest (the request is sent by the script: `req:Send()` returns a Wait)
engine::HttpRequest::Ptr& CheckRequest(lua_State* L, int index) {
    return *static_cast<engine::HttpRequest::Ptr*>(luaL_checkudata(L, index, kWebRequestMeta));
}
// The userdata stores the smart pointer, not the request itself, so the request can be shared with
// the wait that RequestSend makes. As in PushParse, the pointer is built before the metatable goes
// on.
void PushRequest(lua_State* L, engine::HttpRequest::Ptr request) {
    void* box = lua_newuserdatauv(L, sizeof(engine::HttpRequest::Ptr), 0);
    new (box) engine::HttpRequest::Ptr(std::move(request));
    luaL_setmetatable(L, kWebRequestMeta);
}
int RequestGc(lua_State* L) {
    using Ptr = engine::HttpRequest::Ptr;
    CheckRequest(L, 1).~Ptr();
    return 0;
}
int RequestSend(lua_State* L) {
    engine::HttpRequest::Ptr& request = CheckRequest(L, 1);
    // Sends only the first time. A second req:Send() returns another Wait on the same operation
    // instead of posting twice.
    if (!request->IsSent()) request->Send();
    PushWait(L, engine::Wait::For(engine::AsyncOperationPtr(request)));
    return 1;
}
int RequestIsDone(lua_State* L) {
    Push(L, CheckRequest(L, 1)->IsDone());
    return 1;
}
int RequestCode(lua_State* L) {
    Push(L, CheckRequest(L, 1)->ResponseCode());
    return 1;
}
// Reads its arguments from slot 1 without First, so it must be called with a dot:
// WebRequest.Post(url, values). The request comes back unsent and nothing goes out until the
// script calls Send on it.
int WebPost(lua_State* L) {
    std::string_view url = CheckString(L, 1);
    PushRequest(L, WebRequest::Post(std::string(url), StringList(L, 2)));
    return 1;
}
int WebPostBytes(lua_State* L) {
    std::string_view url = CheckString(L, 1);
    std::string_view bytes = CheckString(L, 2);
    PushRequest(L, WebRequest::PostBytes(std::string(url), std::string(bytes)));
    return 1;
}
int WebGetData(lua_State* L) {
    Push(L, WebRequest::GetData(*CheckRequest(L, 1)));
    return 1;
}
// Has to run before the first PushRequest, for the same reason as RegisterParse. The metatable is
// separate from the class table named WebRequest, which holds Post, PostBytes and GetData.
void RegisterRequest(lua_State* L) {
    static const luaL_Reg methods[] = {{"Send", RequestSend},
                                       {"IsDone", RequestIsDone},
                                       {"ResponseCode", RequestCode},
                                       {nullptr, nullptr}};
    luaL_newmetatable(L, kWebRequestMeta);
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, RequestGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
}

// ---- LoginToPVEServer
LoginToPVEServer& Driver(lua_State* L) { return *CheckObject<LoginToPVEServer>(L, 1, "LoginToPVEServer"); }
// Unlike Proto, this pushes an object handle and not the class table. StartLogin, LoginBySDK and
// the properties find the driver in slot 1, so scripts write
// LoginToPVEServer.Instance:StartLogin().
int DriverInstance(lua_State* L) {
    PushObject(L, &LoginToPVEServer::Instance(), "LoginToPVEServer");
    return 1;
}
int StartLogin(lua_State* L) {
    Driver(L).StartLogin();
    return 0;
}
int LoginBySDK(lua_State* L) {
    Driver(L).LoginBySDK();
    return 0;
}
// The enum reaches scripts as a plain integer, so its numeric values are part of what scripts
// depend on.
int GetState(lua_State* L) {
    Push(L, static_cast<int32_t>(Driver(L).State));
    return 1;
}
int GetWaitForLogin(lua_State* L) {
    Push(L, Driver(L).bNeedWaitForLogin);
    return 1;
}
int SetWaitForLogin(lua_State* L) {
    // Slot 1 holds the object and slot 2 the new value, one further than in the static setters.
    // Any value but nil and false counts as true, 0 included.
    Driver(L).bNeedWaitForLogin = lua_toboolean(L, 2);
    return 0;
}

// ---- UserInfo
int UserInfoInstance(lua_State* L) {
    lua_getglobal(L, "UserInfo");
    return 1;
}
int GetLangue(lua_State* L) {
    Push(L, UserInfo::Instance().Langue());
    return 1;
}
int SetLangue(lua_State* L) {
    UserInfo::Instance().SetLangue(std::string(CheckString(L, 1)));
    return 0;
}
int TimeStamp(lua_State* L) {
    Push(L, UserInfo::TimeStamp());
    return 1;
}
int UsedTime(lua_State* L) {
    Push(L, UserInfo::Instance().UsedTime());
    return 1;
}

// ---- LocalUser
int LocalUserInstance(lua_State* L) {
    lua_getglobal(L, "LocalUser");
    return 1;
}
int LocalUserInit(lua_State*) {
    LocalUser::instance()->Init();
    return 0;
}
int GetDone(lua_State* L) {
    Push(L, LocalUser::instance()->bDone);
    return 1;
}
// A static setter, so the value is in slot 1; anything but nil and false sets the flag.
int SetDone(lua_State* L) {
    LocalUser::instance()->bDone = lua_toboolean(L, 1);
    return 0;
}
template <engine::Routine (LocalUser::*routine)()>
int LocalUserWait(lua_State* L) {
    LocalUser* user = LocalUser::instance();
    // The routine goes to the CoroutineManager as soon as the script calls this function. The Wait
    // only lets the script yield until it ends, so ignoring the Wait does not stop the routine.
    PushWait(L, engine::Wait::For(CoroutineManager::StartCoroutine((user->*routine)())));
    return 1;
}
int LocalUserDispose(lua_State*) { return 0; }

// Scripts find each code by the exact text given here, so a changed spelling breaks the scripts
// that use it, even where the name reads oddly. The codes become plain integers that a script can
// compare with a response code.
void BindProtoError(lua_State* L) {
    ClassBuilder b(L, "ProtoError", "The game-center service's failure codes (200 is success)");
    static const std::pair<const char*, ProtoError> codes[] = {
        {"ProtoStatusParamErr", ProtoError::ProtoStatusParamErr},
        {"ProtoStatusUserNotFind", ProtoError::ProtoStatusUserNotFind},
        {"TipRelogin", ProtoError::TipRelogin},
        {"ProtoStatusOrdidWait", ProtoError::ProtoStatusOrdidWait},
        {"StatusPhoneCallRecently", ProtoError::StatusPhoneCallRecently},
        {"ProtoStatusCantFindRecord", ProtoError::ProtoStatusCantFindRecord},
        {"ProtoStatusGoldNotEnough", ProtoError::ProtoStatusGoldNotEnough},
        {"ProtoStatusGoldAlreadyBuy", ProtoError::ProtoStatusGoldAlreadyBuy},
        {"ProtoStatusOrderNotExist", ProtoError::ProtoStatusOrderNotExist},
        {"ProtoStatusAdTimeNot", ProtoError::ProtoStatusAdTimeNot},
        {"StatusUserAlrealyRegister", ProtoError::StatusUserAlrealyRegister},
        {"StatusUserAlrealyBind", ProtoError::StatusUserAlrealyBind},
        {"ErrorCodeCfgNotExistTip", ProtoError::ErrorCodeCfgNotExistTip},
        {"ErrorCodeActFlagErr", ProtoError::ErrorCodeActFlagErr},
        {"ErrorCodeRewardCodeErr", ProtoError::ErrorCodeRewardCodeErr},
        {"ErrorCodeAccountDisabled", ProtoError::ErrorCodeAccountDisabled},
        {"StatusDeviceSame", ProtoError::StatusDeviceSame},
        {"StatusShareNumNotEnough", ProtoError::StatusShareNumNotEnough},
        {"StatusUidNotFound", ProtoError::StatusUidNotFound},
        {"StatusIsShared", ProtoError::StatusIsShared},
        {"StatusQRUuidNotFound", ProtoError::StatusQRUuidNotFound},
        {"StatusQRUuidNotBinded", ProtoError::StatusQRUuidNotBinded},
        {"StatusQRUuidHasBinded", ProtoError::StatusQRUuidHasBinded},
        {"ErrorCodeWrongRewardCode", ProtoError::ErrorCodeWrongRewardCode},
        {"ErrorCodeRewardCodeUsed", ProtoError::ErrorCodeRewardCodeUsed},
        {"ErrorCodeRewardCodeExpired", ProtoError::ErrorCodeRewardCodeExpired},
        {"ErrorCodeRewardCodeReceived", ProtoError::ErrorCodeRewardCodeReceived},
        {"ErrorCodeRewardCodeBusy", ProtoError::ErrorCodeRewardCodeBusy},
        {"StatusRewardNotStart", ProtoError::StatusRewardNotStart},
        {"StatusChannelNotMatch", ProtoError::StatusChannelNotMatch},
        {"StatusRewardAreaError", ProtoError::StatusRewardAreaError},
        {"LocalValidFailed", ProtoError::LocalValidFailed},
    };
    for (const auto& [name, code] : codes) b.Constant(name, static_cast<lua_Integer>(code));
}

// Members with a null setter are read-only for scripts; only PlayerOpenId can be written here. A
// new call needs its C++ function and its script signature kept in step by hand, because the
// signature is just text.
void BindProtoLogin(lua_State* L) {
    ClassBuilder b(L, "ProtoLogin", "Account calls of the game-center service (Proto.Instance.Login)");
    b.Function("Call_LoginSDK", LoginCall<&ProtoLogin::Call_LoginSDK>,
               "fun(self: ProtoLogin, success?: fun(), failed?: fun(), args: string[])")
        .Function("Call_LoginGameCenter", LoginCall<&ProtoLogin::Call_LoginGameCenter>,
                  "fun(self: ProtoLogin, success?: fun(), failed?: fun(), args: string[])")
        .Function("Call_CheckSession", LoginCall<&ProtoLogin::Call_CheckSession>,
                  "fun(self: ProtoLogin, success?: fun(), failed?: fun(), args?: string[])")
        .Function("Call_CheckOrdId", LoginCall<&ProtoLogin::Call_CheckOrdId>,
                  "fun(self: ProtoLogin, success?: fun(), failed?: fun(), args: string[])")
        .Function("Call_UserMessage", CallUserMessage,
                  "fun(self: ProtoLogin, success?: fun(), failed?: fun(), id: integer, func: integer, cmd: string, "
                  "args?: table, ondata?: fun(parse: ProtoResponseParse))")
        .Function("SaveLoginData", SaveLoginData, "fun(self: ProtoLogin)")
        .Function("DeleteLoginData", DeleteLoginData, "fun(self: ProtoLogin)")
        .Function("ClearLoginData", ClearLoginData, "fun(self: ProtoLogin)")
        .StaticProperty("LoginData", GetLoginData, nullptr, "table")
        .StaticProperty("PlayerOpenId", GetPlayerOpenId, SetPlayerOpenId, "string")
        .StaticProperty("isCallLogin", GetIsCallLogin, nullptr, "boolean");
    // The request numbers belong to the same class as the functions, so their names must not
    // collide: LoginSDK is the number and Call_LoginSDK the call.
    static const std::pair<const char*, int32_t> ids[] = {
        {"Id", ProtoLogin::Id}, {"LoginSDK", ProtoLogin::LoginSDK}, {"CheckSession", ProtoLogin::CheckSession},
        {"CheckOrdId", ProtoLogin::CheckOrdId}, {"LoginGameCenter", ProtoLogin::LoginGameCenter},
        {"GetRewardCode", ProtoLogin::GetRewardCode}, {"SetNick", ProtoLogin::SetNick}, {"GmCmd", ProtoLogin::GmCmd},
        {"CheckName", ProtoLogin::CheckName}, {"ADEnd", ProtoLogin::ADEnd}, {"BindUser", ProtoLogin::BindUser},
        {"PreDelUser", ProtoLogin::PreDelUser}, {"FirstPayShow", ProtoLogin::FirstPayShow},
    };
    for (const auto& [name, value] : ids) b.Constant(name, value);
}

}  // namespace

// Metatables are registered before the classes, so no bound function can push a parse, request or
// server without one. The order of the classes matters less: Proto.Login looks up the global
// ProtoLogin only when a script reads it.
void BindGameCenter(lua_State* L) {
    RegisterParse(L);
    RegisterRequest(L);
    RegisterServer(L);
    BindProtoError(L);
    BindProtoLogin(L);
    ClassBuilder(L, "ProtoPurchase", "The shop module's request identity")
        .Constant("Id", ProtoPurchase::Id)
        .Constant("buyItemFormShop", ProtoPurchase::buyItemFormShop);
    // mServerList has no setter, yet its entries can be changed: Proto.mServerList.x = url first
    // reads the property and then writes through the view's __newindex.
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
        .Function("HandleResponseCode", HandleResponseCode, "fun(code: integer, request: any, parse: any)");
    ClassBuilder(L, "WebRequest", "Form and raw-bytes posts; the script sends them")
        .Function("Post", WebPost, "fun(url: string, values: string[]): any")
        .Function("PostBytes", WebPostBytes, "fun(url: string, bytes: string): any")
        .Function("GetData", WebGetData, "fun(request: any): string");
    ClassBuilder(L, "LoginToPVEServer", "Device or SDK login and its outcome")
        .StaticProperty("Instance", DriverInstance, nullptr, "LoginToPVEServer")
        .Method("StartLogin", StartLogin, "fun()")
        .Method("LoginBySDK", LoginBySDK, "fun()")
        .Property("State", GetState, nullptr, "integer")
        .Property("bNeedWaitForLogin", GetWaitForLogin, SetWaitForLogin, "boolean");
    ClassBuilder(L, "UserInfo", "The player's language and the device clock")
        .StaticProperty("Instance", UserInfoInstance, nullptr, "UserInfo")
        .StaticProperty("Langue", GetLangue, SetLangue, "string")
        .StaticProperty("TimeStamp", TimeStamp, nullptr, "integer")
        .StaticProperty("UsedTime", UsedTime, nullptr, "integer");
    ClassBuilder(L, "LocalUser", "The mini-game user holder (inert here)")
        .StaticProperty("Instance", LocalUserInstance, nullptr, "LocalUser")
        .StaticProperty("bDone", GetDone, SetDone, "boolean")
        .Function("Init", LocalUserInit, "fun()")
        .Function("RequestWXUserInfo", LocalUserWait<&LocalUser::RequestWXUserInfo>, "fun(): any")
        .Function("RequireWXUserInfoByPrivacy", LocalUserWait<&LocalUser::RequireWXUserInfoByPrivacy>, "fun(): any")
        .Function("Dispose", LocalUserDispose, "fun()");
    ClassBuilder(L, "LoginDataExtension", "Queries of the account record")
        .Function("GetCandyNum", GetCandyNum, "fun(): integer");
    // The item store tells the scripts through the Lua host.
    GameItemMgr::SetScriptCall([](std::string_view function, std::string_view args) {
        // The host is looked up on each message rather than captured, so a host created or
        // replaced later is still found. While there is none, the message is dropped. The views
        // are copied into strings for the call.
        if (LuaManagerPVP* host = LuaManagerPVP::Instance()) host->TrellCallLua(std::string(function), std::string(args));
    });
}

}  // namespace dh::lua
