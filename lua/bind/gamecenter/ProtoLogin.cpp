// ProtoLogin: the account calls of the game-center service (Proto.Instance.Login).
#include <functional>
#include <map>

#include "gamecenter/Proto.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaHandler.h"
#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

// Raises the argument error before any C++ object of the caller exists.
void CheckOptionalFunction(lua_State* L, int index) {
    // A missing argument counts as nil, so trailing callbacks can be left out of a call.
    luaL_argexpected(L, lua_isnoneornil(L, index) || lua_isfunction(L, index), index,
                     "function or nil");
}

// A Lua function (or nil) as a callback, checked with CheckOptionalFunction; errors in it are
// logged after `prefix`.
template <class... A>
std::function<void(A...)> Callback(lua_State* L, int index, const char* prefix) {
    // A missing callback becomes an empty std::function, not one that does nothing, so the
    // receiver can test whether one was given.
    if (lua_isnoneornil(L, index)) return nullptr;
    // Pop consumes the top of the stack, so a copy is pushed and the argument keeps its place for
    // later reads.
    lua_pushvalue(L, index);
    LuaHandler<A...> handler(LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L));
    // The handler is captured by value because the callback outlives this call. The prefix is kept
    // as a bare pointer, so it must be text that lives as long, such as the literals passed here.
    return [handler, prefix](A... args) {
        if (auto error = handler(args...)) LogLuaError(prefix, *error);
    };
}

// Members of a user message: a sequence of {key, value} pairs keeps its order; a plain table
// of key = value is sent in key order.
ProtoLogin::MessageArgs MessageMembers(lua_State* L, int index) {
    ProtoLogin::MessageArgs out;
    if (!lua_istable(L, index)) return out;
    const lua_Integer n = luaL_len(L, index);
    // A table with a sequence part is read as pairs only: {{"b", 1}, {"a", 2}} gives b=1, a=2 in
    // that order, repeated keys are kept, and any named fields beside the sequence are ignored.
    if (n > 0) {
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_geti(L, index, i);
            // Elements that are not tables are skipped without an error.
            if (lua_istable(L, -1)) {
                lua_geti(L, -1, 1);
                // The pair has moved from -1 to -2 because its key now lies on top of it.
                lua_geti(L, -2, 2);
                out.emplace_back(OptString(L, -2), OptString(L, -1));
                lua_pop(L, 2);
            }
            lua_pop(L, 1);
        }
        return out;
    }
    // Traversal order of a Lua table is unspecified, so the map gives the same order each time: {b
    // = 1, a = 2} is sent as a=2, b=1. An empty table also comes through here and gives no
    // members.
    std::map<std::string, std::string> sorted;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        // The type test takes real string keys only. A number key would be converted in place by
        // lua_tostring, which confuses the following lua_next.
        if (lua_type(L, -2) == LUA_TSTRING) sorted[lua_tostring(L, -2)] = OptString(L, -1);
        // Only the value is popped; lua_next needs the key to find the next entry.
        lua_pop(L, 1);
    }
    out.assign(sorted.begin(), sorted.end());
    return out;
}

using Call = void (ProtoLogin::*)(ProtoLogin::Callback, ProtoLogin::Callback,
                                  const ProtoLogin::Args&);
// One instance is made for each account call of this shape. For ProtoLogin:Call_CheckSession(ok,
// nil, {"x"}) First gives 2, so success is argument 2, failed 3 and the text list 4; a missing
// list is sent as an empty one.
template <Call call>
int LoginCall(lua_State* L) {
    const int a = First(L, "ProtoLogin");
    // Both callbacks are checked before either is converted, as a raised error must not skip over
    // a live std::function.
    CheckOptionalFunction(L, a);
    CheckOptionalFunction(L, a + 1);
    auto success = Callback<>(L, a, "Proto success: ");
    auto failed = Callback<>(L, a + 1, "Proto failed: ");
    (Proto::Instance().Login().*call)(std::move(success), std::move(failed), StringList(L, a + 2));
    return 0;
}
// Sends a message to any module and function number. Counted from a, the arguments are success,
// failed, id, func, cmd, args and ondata, so a colon call has them at 2 to 8 and a dot call at 1
// to 7.
int CallUserMessage(lua_State* L) {
    const int a = First(L, "ProtoLogin");
    CheckOptionalFunction(L, a);
    CheckOptionalFunction(L, a + 1);
    // The last argument is checked together with the first two, and the numbers and the command
    // text follow, so these argument errors are raised before the string and callbacks below are
    // built.
    CheckOptionalFunction(L, a + 6);
    auto id = static_cast<int32_t>(luaL_checkinteger(L, a + 2));
    auto func = static_cast<int32_t>(luaL_checkinteger(L, a + 3));
    std::string_view cmdText = CheckString(L, a + 4);
    std::string cmd(cmdText);
    auto success = Callback<>(L, a, "Proto success: ");
    auto failed = Callback<>(L, a + 1, "Proto failed: ");
    ProtoRequest::DataHandler ondata;
    // Without this argument ondata stays an empty handler.
    if (!lua_isnoneornil(L, a + 6)) {
        lua_pushvalue(L, a + 6);
        LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
        ondata = [fn](ProtoResponseParse& parse) {
            // Runs when the answer arrives, so it uses the main state instead of the L of the
            // original call, which may be a finished coroutine.
            lua_State* main = fn.MainState();
            if (!main) return;
            fn.Push(main);
            ValueType<ProtoResponseParse>::Push(main, parse);
            if (auto error = ProtectedCall(main, 1, 0)) LogLuaError("Proto ondata: ", *error);
        };
    }
    // Keeps apart no arguments and empty ones: nil passes a null pointer, while {} passes a
    // pointer to an empty list.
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
int LoginComplete(lua_State*) {
    Proto::Instance().Login().LoginComplete();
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
// As a static property setter it gets the new text as argument 1; anything but text raises before
// the record is changed.
int SetPlayerOpenId(lua_State* L) {
    Proto::Instance().Login().SetPlayerOpenId(std::string(CheckString(L, 1)));
    return 0;
}
// A snapshot of the account record's scalar fields.
int GetLoginData(lua_State* L) {
    // The values are copied into a new table at each read, so a script that writes to the table
    // does not change the account record, and a table kept from earlier does not follow later
    // changes.
    const LoginData& d = Proto::Instance().Login().LoginData();
    lua_newtable(L);
    // Pushes a value and stores it in the table just below; lua_setfield pops it, so the table is
    // on top again for the next field.
    auto field = [&](const char* name, auto value) {
        Push(L, value);
        lua_setfield(L, -2, name);
    };
    field("UId", d.UId);
    field("OpenId", d.OpenId);
    field("Device", d.Device);
    field("Session", d.Session);
    field("IsValidSession", d.IsValidSession);
    field("IsRealName", d.IsRealName);
    field("Gold", d.Gold);
    field("BatGold", d.BatGold);
    field("Discount", d.Discount);
    field("totalPay", d.totalPay);
    field("newFish", d.newFish);
    field("del", d.del);
    // The account center part may be absent, and scripts then get an empty nickname instead of
    // nil.
    field("nickName", d.accountCenterData ? d.accountCenterData->nickName : std::string());
    return 1;
}

}  // namespace

void BindProtoLogin(lua_State* L) {
    // Kept as a named builder because the number constants are added after the chain of functions
    // and properties.
    ClassBuilder b(L, "ProtoLogin",
                   "Account calls of the game-center service (Proto.Instance.Login)");
    b.Function("Call_LoginSDK", LoginCall<&ProtoLogin::Call_LoginSDK>,
               "fun(self: ProtoLogin, success?: fun(), failed?: fun(), args: string[])")
        .Function("Call_LoginGameCenter", LoginCall<&ProtoLogin::Call_LoginGameCenter>,
                  "fun(self: ProtoLogin, success?: fun(), failed?: fun(), args: string[])")
        .Function("Call_CheckSession", LoginCall<&ProtoLogin::Call_CheckSession>,
                  "fun(self: ProtoLogin, success?: fun(), failed?: fun(), args?: string[])")
        .Function("Call_CheckOrdId", LoginCall<&ProtoLogin::Call_CheckOrdId>,
                  "fun(self: ProtoLogin, success?: fun(), failed?: fun(), args: string[])")
        .Function("Call_UserMessage", CallUserMessage,
                  "fun(self: ProtoLogin, success?: fun(), failed?: fun(), id: integer, func: "
                  "integer, cmd: string, args?: table, ondata?: fun(parse: ProtoResponseParse))")
        .Function("SaveLoginData", SaveLoginData, "fun(self: ProtoLogin)")
        .Function("DeleteLoginData", DeleteLoginData, "fun(self: ProtoLogin)")
        .Function("ClearLoginData", ClearLoginData, "fun(self: ProtoLogin)")
        .Function("LoginComplete", LoginComplete, "fun(self: ProtoLogin)")
        .StaticProperty("LoginData", GetLoginData, nullptr, "table")
        .StaticProperty("PlayerOpenId", GetPlayerOpenId, SetPlayerOpenId, "string")
        .StaticProperty("isCallLogin", GetIsCallLogin, nullptr, "boolean");
    // The module id and every function number of the account module.
    static const std::pair<const char*, int32_t> ids[] = {
        {"Id", ProtoLogin::Id},
        {"LoginSDK", ProtoLogin::LoginSDK},
        {"CheckSession", ProtoLogin::CheckSession},
        {"CheckOrdId", ProtoLogin::CheckOrdId},
        {"LoginSendSM", ProtoLogin::LoginSendSM},
        {"LoginCheckSM", ProtoLogin::LoginCheckSM},
        {"LoginGameCenter", ProtoLogin::LoginGameCenter},
        {"CheckApplePay", ProtoLogin::CheckApplePay},
        {"GmPayCheck", ProtoLogin::GmPayCheck},
        {"CheckName", ProtoLogin::CheckName},
        {"ADEnd", ProtoLogin::ADEnd},
        {"GoldBuyDLC", ProtoLogin::GoldBuyDLC},
        {"BatGoldBuyTool", ProtoLogin::BatGoldBuyTool},
        {"WarEndAddGold", ProtoLogin::WarEndAddGold},
        {"ReceiveAchivement", ProtoLogin::ReceiveAchivement},
        {"LoginWeGame", ProtoLogin::LoginWeGame},
        {"BindUser", ProtoLogin::BindUser},
        {"LoginSteam", ProtoLogin::LoginSteam},
        {"GetSpecialList", ProtoLogin::GetSpecialList},
        {"AddSpecialExtra", ProtoLogin::AddSpecialExtra},
        {"LoginCheckSMOnly", ProtoLogin::LoginCheckSMOnly},
        {"PreDelUser", ProtoLogin::PreDelUser},
        {"GetRewardCode", ProtoLogin::GetRewardCode},
        {"ShareWithMe", ProtoLogin::ShareWithMe},
        {"SpreadReward", ProtoLogin::SpreadReward},
        {"ShardReward", ProtoLogin::ShardReward},
        {"GmCmd", ProtoLogin::GmCmd},
        {"FirstPayShow", ProtoLogin::FirstPayShow},
        {"FriendHelpExchange", ProtoLogin::FriendHelpExchange},
        {"FriendHelpReward", ProtoLogin::FriendHelpReward},
        {"SetNick", ProtoLogin::SetNick},
        {"LoginSendUUID", ProtoLogin::LoginSendUUID},
        {"BindUUID", ProtoLogin::BindUUID},
        {"LoginByUUID", ProtoLogin::LoginByUUID},
    };
    // Puts the numbers beside the calls, so a script can pass ProtoLogin.Id and, say,
    // ProtoLogin.SetNick as id and func to Call_UserMessage.
    for (const auto& [name, value] : ids) b.Constant(name, value);
}

}  // namespace dh::lua
