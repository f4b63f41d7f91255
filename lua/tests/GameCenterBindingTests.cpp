// The script side: the demo's road (device login, candy count, a candy purchase, the changed
// items) written in Lua against the real service.
#include <gtest/gtest.h>

#include <map>

#include "gamecenter/ProtoResponseParse.h"
#include "gamecenter/tests/GameCenterFixture.h"
#include "lua/LuaEnv.h"
#include "lua/ValueType.h"
#include "lua/bind/Bindings.h"
#include "lua/modules/LuaRapidJson.h"

namespace dh::test {
namespace {

// Each test gets its own Lua environment on top of the game center fixture. Scripts report through
// globals, which the tests read back with Flag and Text after Run returns or after enough frames
// have been stepped.
class LuaBindingTest : public GameCenterFixture {
  protected:
    void SetUp() override {
        GameCenterFixture::SetUp();
        lua::BindEngine(env.L());
        lua::BindGameCenter(env.L());
        // The answer test calls require("rapidjson"), so the native module has to be registered
        // before its script runs.
        env.AddBuildin("rapidjson", luaopen_rapidjson);
    }
    void Run(std::string_view code) {
        auto error = env.DoString(code, "test");
        // A fatal assertion leaves just this helper, not the calling test, so later expectations
        // still run after a script error.
        ASSERT_FALSE(error) << error->message << "\n" << error->traceback;
    }
    bool Flag(const char* name) {
        // An unset global is nil and reads as false, so a callback's flag can be polled before the
        // callback has run.
        lua_getglobal(env.L(), name);
        bool value = lua_toboolean(env.L(), -1);
        lua_pop(env.L(), 1);
        return value;
    }
    std::string Text(const char* name) {
        lua_getglobal(env.L(), name);
        // lua_isstring also accepts numbers, and lua_tostring turns them into text: an integer 100
        // reads "100", while a float would read "100.0". Comparing with "200" therefore also
        // checks that the binding gave an integer. Nil, tables and booleans read "<nil>".
        std::string value = lua_isstring(env.L(), -1) ? lua_tostring(env.L(), -1) : "<nil>";
        lua_pop(env.L(), 1);
        return value;
    }
    lua::LuaEnv env;
};

TEST_F(LuaBindingTest, DeviceLoginCandyAndAPurchaseFromLua) {
    Run("LoginToPVEServer.Instance:StartLogin()");
    // StartLogin returns before the login is over, so frames are stepped until the state leaves
    // None; the value 2 is checked afterwards through Lua.
    ASSERT_TRUE(
        StepUntil([&] { return LoginToPVEServer::Instance().State != PVEServerLoginState::None; }));
    Run(R"(
        state = LoginToPVEServer.Instance.State
        candy = LoginDataExtension.GetCandyNum()
        valid = Proto.Instance.Login.LoginData.IsValidSession
        sign = Proto.GetProtoSign(ProtoPurchase.Id, ProtoPurchase.buyItemFormShop)
        Proto.Instance.Login:Call_UserMessage(function() bought = true end, function() failed = true end,
            ProtoPurchase.Id, ProtoPurchase.buyItemFormShop, "buyItemFormShop",
            {{"purchaseID", "101"}, {"plat", "1"}},
            function(parse) changed = parse:GetString("gameitems"); ret = parse:GetInt("ret") end)
    )");
    EXPECT_EQ(Text("state"), "2");
    EXPECT_EQ(Text("candy"), "100");
    EXPECT_TRUE(Flag("valid"));
    EXPECT_EQ(Text("sign"), "20_1");
    // Waiting for either flag lets a refused purchase end the wait at once and show up in the next
    // expectation instead of as a timeout.
    ASSERT_TRUE(StepUntil([&] { return Flag("bought") || Flag("failed"); }));
    EXPECT_TRUE(Flag("bought"));
    EXPECT_EQ(Text("ret"), "200");
    EXPECT_NE(Text("changed").find("\"id\":1001"), std::string::npos);
    // The script's `candy` is a copied number, so it has to be read again after the purchase: 100
    // before and 70 now, a price of 30.
    Run("candy = LoginDataExtension.GetCandyNum()");
    EXPECT_EQ(Text("candy"), "70");
}

TEST_F(LuaBindingTest, ScriptBuiltRequestThroughSocialProto) {
    ASSERT_TRUE(DeviceLogin());
    // OnSuccess is not called by the script itself: OnResponse passes the request and its verdict
    // to Proto.HandleResponse, and `succeeded` shows that this reached OnSuccess. `req == request`
    // checks that the callback gets the script's own table, not a rebuilt one. The last call hands
    // over a number as OnData and has to raise an error that pcall catches.
    Run(R"(
        local body = '{"Cmd":"checkSession","Data":{"key":"' .. Proto.GetCryptKey() .. '","language":"2"}}'
        server = Proto.SocialProto.Server
        request = {Sign = "1_2", Route = "user", BodyBytes = body, Args = {"a", "b"},
            OnSuccess = function() succeeded = true end,
            OnResponse = function(req, parse)
                sameRequest = req == request
                ret = parse:GetInt("ret")
                Proto.HandleResponse(req, ret == 200)
            end}
        Proto.SocialProto:Call(request)
        ok, err = pcall(Proto.SocialProto.Call, Proto.SocialProto, {OnData = 5})
    )");
    EXPECT_EQ(Text("server"), server.BaseUrl());
    // The bad request is refused inside the call, so its result can be checked before a frame is
    // stepped; the good request needs the wait below.
    EXPECT_FALSE(Flag("ok"));
    EXPECT_NE(Text("err").find("request.OnData must be a function or nil"), std::string::npos)
        << Text("err");
    ASSERT_TRUE(StepUntil([&] { return Flag("succeeded"); }));
    EXPECT_TRUE(Flag("sameRequest"));
    EXPECT_EQ(Text("ret"), "200");
    EXPECT_TRUE(log.Contains(
        engine::LogLevel::Warning,
        "[Call(" + server.BaseUrl() + "user)]Method:POST Sign:1_2 Route:user Args:a,b"));
}

TEST_F(LuaBindingTest, ServerListIsTheProcessWideList) {
    // The list outlives a single test, so entries left by earlier ones have to go before the exact
    // comparison below.
    Proto::mServerList().clear();
    Run(R"(
        Proto.mServerList["Server_game"] = "http://a/"
        Proto.mServerList["Server_test"] = "http://b/"
        Proto.mServerList["Server_test"] = nil
        game = Proto.mServerList.Server_game
        count = 0
        for name, url in pairs(Proto.mServerList) do count = count + 1 end
        server = Proto.GameServer
    )");
    // Assigning nil in Lua has to erase the entry rather than store an empty address, which is why
    // Server_test is missing here and pairs counts 1.
    EXPECT_EQ(Proto::mServerList(),
              (std::map<std::string, std::string>{{"Server_game", "http://a/"}}));
    EXPECT_EQ(Text("game"), "http://a/");
    EXPECT_EQ(Text("count"), "1");
    EXPECT_EQ(Text("server"), "http://a/");
}

// An answer's arrays and objects come as rapidjson.decode gives them; absent keys and values of
// the wrong kind as nil.
TEST_F(LuaBindingTest, AnswersGiveArraysAndObjectsAsDecodedJson) {
    // The answer is pushed as a script value straight from its text, so this test needs neither a
    // login nor a request.
    lua::ValueType<ProtoResponseParse>::Push(
        env.L(), ProtoResponseParse(R"({"ret":200,"list":[1,"a",null,{"k":true}],)"
                                    R"("obj":{"n":2.5,"e":[]},"text":"x"})"));
    lua_setglobal(env.L(), "answer");
    // A list of four keeps its length although its third element is null, because null arrives as
    // the sentinel and not as nil, which would leave a hole. The numbers may be floats: Lua
    // compares 200.0 and 200 as equal. GetArray gives nil for "obj", which is present but no
    // array, while GetObject also hands out plain values such as "x".
    Run(R"(
        local json = require("rapidjson")
        local list = answer:GetArray("list")
        arrayOk = json.isarray(list) and #list == 4 and list[1] == 1 and list[2] == "a"
            and list[3] == json.null and list[4].k == true
        local obj = answer:GetObject("obj")
        objectOk = json.isobject(obj) and obj.n == 2.5 and json.isarray(obj.e) and #obj.e == 0
        scalarOk = answer:GetObject("text") == "x" and answer:GetObject("ret") == 200
        absentOk = answer:GetArray("obj") == nil and answer:GetArray("none") == nil
            and answer:GetObject("none") == nil
    )");
    for (const char* flag : {"arrayOk", "objectOk", "scalarOk", "absentOk"})
        EXPECT_TRUE(Flag(flag)) << flag;
}

TEST_F(LuaBindingTest, FailuresAndConstants) {
    Proto::mServerList().clear();
    // Call_CheckOrdId gets nil as its success callback, which is allowed, whereas the 5 given to
    // Call_CheckSession is neither a function nor nil and raises an error.
    Run(R"(
        Proto.Instance.Login:Call_CheckOrdId(nil, function() failed = true end, {"o1"})
        code = ProtoError.ProtoStatusGoldNotEnough
        rewardSign = Proto.GetProtoSign(ProtoLogin.Id, ProtoLogin.GetRewardCode)
        uuidLogin = Proto.Instance.Login.LoginByUUID
        ok, err = pcall(Proto.Instance.Login.Call_CheckSession, Proto.Instance.Login, 5)
    )");
    // No frame is stepped before this check, so the failure callback has to have run during the
    // call itself.
    EXPECT_TRUE(Flag("failed"));
    EXPECT_EQ(Text("code"), "10006");
    EXPECT_EQ(Text("rewardSign"), "1_23");
    EXPECT_EQ(Text("uuidLogin"), "36");
    EXPECT_FALSE(Flag("ok"));
    EXPECT_NE(Text("err").find("function or nil expected"), std::string::npos) << Text("err");
}

}  // namespace
}  // namespace dh::test
