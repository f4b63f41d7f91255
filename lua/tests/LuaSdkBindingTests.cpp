// The SDK bridge as scripts see it: SDK events with script handlers, the login manager's
// state, the preferences pass-through and analytics arguments.
#include <gtest/gtest.h>

#include "engine/platform/CrashReporter.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"
#include "sdk/SDKManager.h"

namespace dh::test {
namespace {

// Checks the SDK bridge in both directions: scripts subscribe to events and signals that are
// raised from Lua or from C++, and values set by scripts are read back through the C++ classes.
// The fixture installs the script environment before each test. Handlers that several chunks need
// are kept as Lua globals, because a local ends with its chunk.
class LuaSdkBindingTest : public EngineFixture {
  protected:
    LuaSdkBindingTest() { lua::SetUpScriptEnvironment(env); }
    lua::LuaEnv env;
};

// Remove is given the same function value that was added, so the second PayResult must leave got
// at one entry. The & in the order id must arrive unchanged. The numeric login type 38 reaches the
// handler as a name, not as a number.
TEST_F(LuaSdkBindingTest, ScriptHandlersHearSdkResultsUntilRemoved) {
    EXPECT_TRUE(RunLua(env, R"(
        local got = {}
        local function onPay(code, json) got[#got + 1] = code .. " " .. json end
        TesselSDKEngine.OnPayComplete:Add(onPay)
        TesselSDKEngine.PayResult(0, '{"order_id":"a&b"}')
        TesselSDKEngine.OnPayComplete:Remove(onPay)
        TesselSDKEngine.PayResult(1, "{}")
        assert(#got == 1 and got[1] == '0 {"order_id":"a&b"}', tostring(got[1]))
        local types = {}
        TesselSDKEngine.OnLoginCompleteWithType:Add(function(code, kind, json) types[#types + 1] = kind end)
        TesselSDKEngine.LoginResult(0, "{}", 38)
        assert(types[1] == "KORVANE_THIRD_PARY_LOGIN", tostring(types[1]))
    )"));
}

// Starts from the managers' initial state, then changes the login mode and one preference key. The
// key is deleted again, and HasKey is asked both times, since GetInt with a default can't tell a
// missing key from a stored default.
TEST_F(LuaSdkBindingTest, ScriptsSeeTheSdkManagerAndThePreferences) {
    EXPECT_TRUE(RunLua(env, R"(
        assert(SDKManager.Instance.bDone == false)
        assert(SDKManager.Instance.WaitPayTime == 60)
        SDKManager.SetLoginMode("Device")
        assert(SDKManager.LoginMode == "Device")
        PlayerPrebWebGL.SetInt("n", 7)
        assert(PlayerPrebWebGL.GetInt("n", 0) == 7 and PlayerPrebWebGL.HasKey("n"))
        PlayerPrebWebGL.DeleteKey("n")
        assert(not PlayerPrebWebGL.HasKey("n"))
        assert(QuenEventField.GetZoneId() == "1" and QuenEventHelper.EventId_Guide == "3101")
        assert(LoginSDKManager.Instance.bDone == false)
    )"));
    // Reads the mode through the C++ class, which shows that the script changed the real manager
    // and not a copy on the Lua side.
    EXPECT_EQ(SDKManager::LoginMode(), "Device");
}

TEST_F(LuaSdkBindingTest, AnOddAnalyticsArgumentListIsReported) {
    // The list has a single element, and the count 1 appears at the end of the expected log
    // message. The call itself must not raise, as RunLua would then fail.
    EXPECT_TRUE(
        RunLua(env, R"(QuenEventHelper.OnQuenEvent(QuenEventHelper.EventId_UseItem, {"a"}))"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "参数数量不匹配 1"));
}

TEST_F(LuaSdkBindingTest, ScriptsHearThePaymentAndLoginSignalsUntilRemoved) {
    ASSERT_TRUE(RunLua(env, R"(
        paid, lost = {}, 0
        function onPaid(code) paid[#paid + 1] = code end
        function onLost() lost = lost + 1 end
        PayCompleteSignal:Add(onPaid)
        LoginStateChangeSignal:Add(onLost)
    )"));
    // Dispatching from C++ reaches the handlers added in Lua, so Create has to yield the same
    // signal that the script's global stands for. The payment code is passed on as the handler's
    // argument.
    SignalFactory::Create<SDKManager::PayCompleteSignal>().Dispatch(0);
    SignalFactory::Create<SDKManager::PayCompleteSignal>().Dispatch(1);
    SignalFactory::Create<SDKManager::LoginStateChangeSignal>().Dispatch();
    EXPECT_TRUE(RunLua(env, R"(
        assert(#paid == 2 and paid[1] == 0 and paid[2] == 1, #paid)
        assert(lost == 1, lost)
        PayCompleteSignal:Remove(onPaid)
        LoginStateChangeSignal:Remove(onLost)
    )"));
    // Repeats the dispatches after removal; the counts of 2 payments and 1 login change must stay
    // as they were.
    SignalFactory::Create<SDKManager::PayCompleteSignal>().Dispatch(0);
    SignalFactory::Create<SDKManager::LoginStateChangeSignal>().Dispatch();
    EXPECT_TRUE(RunLua(env, "assert(#paid == 2 and lost == 1)"));
}

// The mini-game calls accept their callbacks but must not have run them by the time they return,
// and LoadFont answers with an empty string. Scripts can therefore make these calls here without
// an error.
TEST_F(LuaSdkBindingTest, ScriptsSetTheCrashReportUserIdAndMeetAnInertMiniGamePlatform) {
    EXPECT_TRUE(RunLua(env, R"(
        CommFunc.Instance:SetCrashReportUserId("730045219")
        local called = false
        WXAPIUtility.OpenSetting(function() called = true end)
        WXAPIUtility.SetUserCloudStorage({score = "1"}, function() called = true end)
        assert(not called)
        assert(WXAPIUtility.LoadFont("a.ttf") == "")
    )"));
    EXPECT_EQ(engine::CrashReporter::Instance().UserId(), "730045219");
}

}  // namespace
}  // namespace dh::test
