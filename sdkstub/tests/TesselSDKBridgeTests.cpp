// The bridge through the real stand-in library: the library route (results sent by name to
// the holder object), the Java route (messages from the library's own thread), and a missing
// library or entry point.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/CoroutineManager.h"
#include "sdk/LoginSDKManager.h"
#include "sdk/QuenEventHelper.h"
#include "sdkstub/tests/SdkFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

class TesselSDKBridgeTest : public SdkFixture {
  protected:
    // Sends a library-route message the way the library does and delivers it.
    void Deliver(const std::string& text) {
        // The target is looked up by the holder object's name, as the library does, so a renamed
        // holder or listener method would break these tests. One step is run here, so callers can
        // check the results as soon as this returns.
        TesselSDK* sdk = TesselSDKEngine::Instance();
        Engine().SendMessage(sdk->GetGameObject().Name(), TesselSDK::ListenerMethod, text);
        Step();
    }
};

struct Seen {
    std::vector<std::string> calls;
};

// Checks the routing table of the library route. Every callback appends one text line to the same
// list, so the comparison covers which entry points fired, with what arguments and in what order.
TEST_F(TesselSDKBridgeTest, MessagesReachTheirResultEntryPointsThroughTheHolder) {
    Seen seen;
    auto record = [&](std::string s) { seen.calls.push_back(std::move(s)); };
    TesselSDKEngine::OnLoginCompleteWithType().Append(Handler<int32_t, std::string, std::string>(
        [&](int32_t code, std::string type, std::string json) {
            record("type " + std::to_string(code) + " " + type + " " + json);
        }));
    TesselSDKEngine::OnLoginComplete().Append(
        Handler<int32_t, std::string>([&](int32_t code, std::string json) {
            record("login " + std::to_string(code) + " " + json);
        }));
    TesselSDKEngine::OnPayComplete().Append(
        Handler<int32_t, std::string>([&](int32_t code, std::string json) {
            record("pay " + std::to_string(code) + " " + json);
        }));
    TesselSDKEngine::OnLogoutComplete().Append(
        Handler<int32_t>([&](int32_t code) { record("logout " + std::to_string(code)); }));
    TesselSDKEngine::OnQuitGameButtonComplete().Append(
        Handler<int32_t>([&](int32_t code) { record("quit " + std::to_string(code)); }));
    TesselSDKEngine::OnImmediateMessage().Append(
        Handler<std::string>([&](std::string json) { record("immediate " + json); }));

    // The number in "what" picks the entry point, and the text after "msg=" is passed on whole,
    // even with "&", quotes or a line break in it. A login raises the typed callback first and
    // then the plain one. Logout and quit receive the "what" number and not the code:
    // "what=7&code=5" is recorded as "logout 7". An unknown, empty or non-numeric field leads to
    // no call at all.
    const struct {
        std::string message;
        std::vector<std::string> expected;
    } cases[] = {
        {"what=1&code=0&msg={\"a\":1}", {"type 0 KORVANE_LOGIN {\"a\":1}", "login 0 {\"a\":1}"}},
        {"what=25&code=3&msg=x", {"type 3 KORVANE_SCANCODE_LOGIN x", "login 3 x"}},
        {"what=3&code=0&msg={\"order_id\":\"o&1\",\"name\":\"say \\\"hi\\\" & go\"}",
         {"pay 0 {\"order_id\":\"o&1\",\"name\":\"say \\\"hi\\\" & go\"}"}},
        {"what=3&code=1&msg=first line\nsecond line", {"pay 1 first line\nsecond line"}},
        {"what=7&code=5&msg=", {"logout 7"}},
        {"what=4&code=0&msg=", {"quit 4"}},
        {"what=100&code=0&msg={\"n\":2}", {"immediate {\"n\":2}"}},
        {"what=999&code=0&msg=nobody", {}},
        {"what=3&code=zero&msg={}", {}},
        {"what=&code=0&msg={}", {}},
    };
    for (const auto& c : cases) {
        // Without this, calls from an earlier row would count against the next one, and the rows
        // that expect nothing would fail.
        seen.calls.clear();
        Deliver(c.message);
        EXPECT_EQ(seen.calls, c.expected) << c.message;
    }
}

TEST_F(TesselSDKBridgeTest, AGarbageMessageIsRoutedAsTheDefaultAndIgnored) {
    int calls = 0;
    TesselSDKEngine::OnInitComplete().Append(Handler<int32_t>([&](int32_t) { ++calls; }));
    Settings::Instance().Set("sdkStubFailure", "garbage");
    // Capture starts before the call and ends after the three frames, because the message is
    // handled while frames are stepped and its console line would otherwise be missed.
    testing::internal::CaptureStdout();
    TesselSDKEngine::Instance()->InitQuenSDK("game", "Game", false);
    StepFrames(3);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls, 0);
    EXPECT_NE(console.find("Exception caught."), std::string::npos) << console;
}

// Runs a whole login and then compares the two places that hold its result: the text kept by the
// SDK manager and the user info the library reports must be identical.
TEST_F(TesselSDKBridgeTest, TheLibrarySignsALoginTheGameCenterAccepts) {
    ASSERT_TRUE(LogInThroughSdk());
    const auto login = nlohmann::json::parse(SDKManager::Instance().loginCompleteJson);
    EXPECT_TRUE(login["entity"].contains("openId"));
    // The length check comes before the log checks below, so the search for the signature in the
    // log is not made with an empty string, which would match every line.
    EXPECT_EQ(login["sign"].get<std::string>().size(), 64u);
    EXPECT_TRUE(TesselSDKEngine::IsLogined());
    EXPECT_EQ(TesselSDKEngine::GetUserInfo(), SDKManager::Instance().loginCompleteJson);
    // The log carries the login text masked.
    for (const std::string& line : log.Messages(LogLevel::Error))
        EXPECT_EQ(line.find(login["sign"].get<std::string>()), std::string::npos) << line;
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "OnLoginComplete{\"entity\":\"***\",\"sign\":\"***\"}"));
}

// The callback notes for every call whether it ran on the main thread. The flag is combined with
// "and", so one call on another thread is enough to fail the final check.
TEST_F(TesselSDKBridgeTest, JavaRouteMessagesFromAnotherThreadArriveOnTheMainThreadNextFrame) {
    std::vector<std::string> texts;
    bool onMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    TesselSDKEngine::OnImmediateMessage().Append(Handler<std::string>([&](std::string json) {
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        texts.push_back(std::move(json));
    }));
    ASSERT_TRUE(InitSdk());  // the login posts a notice through the Java route
    ASSERT_TRUE(AwaitLibrary([&] { return !texts.empty(); }));
    EXPECT_EQ(nlohmann::json::parse(texts[0])["event"], "login");

    // Emptied so that texts[0] is the answer to the next call and not the login notice.
    texts.clear();
    EXPECT_TRUE(TesselSDKEngine::Instance()->CallFunction("postImmediate", {{"k", "a=b"}}));
    ASSERT_TRUE(AwaitLibrary([&] { return !texts.empty(); }));
    // The value "a=b" contains the separator itself and must arrive unchanged after "k=".
    EXPECT_EQ(texts[0], "k=a=b&<<<<keysplit>>>>=5");
    EXPECT_TRUE(onMainThread);
}

// Follows the chain from a user switch to a fresh login. The logout callback is awaited first,
// then the login manager's done flag, and only then are the new login data checked.
TEST_F(TesselSDKBridgeTest, ALogoutLogsInAgainThroughTheLoginManager) {
    ASSERT_TRUE(InitSdk());
    LoginSDKManager& manager = LoginSDKManager::Instance();
    std::vector<int32_t> logouts;
    TesselSDKEngine::OnLogoutComplete().Append(
        Handler<int32_t>([&](int32_t code) { logouts.push_back(code); }));
    manager.SwitchUser();  // logged in: the SDK switches user, which logs out (what 7)
    ASSERT_TRUE(StepUntil([&] { return !logouts.empty(); }, 5));
    EXPECT_EQ(logouts, std::vector<int32_t>{7});
    ASSERT_TRUE(StepUntil([&] { return manager.bDone; }, 5));  // logged in again
    EXPECT_TRUE(TesselSDKEngine::IsLogined());
    EXPECT_FALSE(manager.loginDataJson.empty());
}

// InitSdk leaves the SDK logged in, so the manager's own start must adopt that user.
TEST_F(TesselSDKBridgeTest, TheLoginManagerTakesTheUserOfAnSdkAlreadyLoggedIn) {
    ASSERT_TRUE(InitSdk());
    LoginSDKManager& manager = LoginSDKManager::Instance();
    // InitQuenSDK is a coroutine: it advances only while frames are stepped, which the wait below
    // does.
    CoroutineManager::StartCoroutine(manager.InitQuenSDK());
    ASSERT_TRUE(StepUntil([&] { return manager.bDone; }, 5));
    EXPECT_EQ(manager.loginDataJson, TesselSDKEngine::GetUserInfo());
    EXPECT_TRUE(log.Contains(
        LogLevel::Info, R"(TesselSDKEngine.Instance.GetUserInfo = {"entity":"***","sign":"***"})"));
}

// Points the setting at a file that does not exist in the test's temporary directory. The four
// calls must answer false, an empty string or 0 instead of failing, and together leave exactly one
// error line.
TEST_F(TesselSDKBridgeTest, AMissingLibraryIsLoggedOnceAndEveryOperationAnswersTheDefault) {
    Settings::Instance().Set("sdkLibrary", (TempDir() / "libTesselSDKProtocol.so").string());
    TesselSDK* sdk = TesselSDKEngine::Instance();
    sdk->Login(true, "");
    EXPECT_FALSE(sdk->IsLogined());
    EXPECT_EQ(sdk->GetUserInfo(), "");
    EXPECT_EQ(sdk->GetPlatformId(), 0);
    EXPECT_EQ(
        log.CountPrefix(LogLevel::Error, "native library not loaded: " +
                                             (TempDir() / "libTesselSDKProtocol.so").string()),
        1u);
}

// Here the library opens but its symbols are missing, so the error is counted per entry point and
// not per library.
TEST_F(TesselSDKBridgeTest, AMissingEntryPointIsLoggedOnceWithItsName) {
    // A library without the SDK's entry points (the maths library, under a path of this test:
    // a library is opened once per path and process).
    Dl_info maths{};
    // dladdr tells which file a function was loaded from and returns 0 on failure. The inner cast
    // picks the double overload of std::cos, since the address of an overloaded function is
    // otherwise ambiguous.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &maths),
              0);
    const auto path = TempDir() / "libnoentries.so";
    // The canonical path is absolute, so the link does not get resolved relative to the temporary
    // directory.
    std::filesystem::create_symlink(std::filesystem::canonical(maths.dli_fname), path);
    Settings::Instance().Set("sdkLibrary", path.string());
    TesselSDK* sdk = TesselSDKEngine::Instance();
    EXPECT_FALSE(sdk->IsLogined());
    // Repeated on purpose: the second lookup of the same name must not add a second error line.
    EXPECT_FALSE(sdk->IsLogined());
    EXPECT_EQ(sdk->CallFuncWithSync("f", {}), "");
    EXPECT_EQ(
        log.CountPrefix(LogLevel::Error, "native entry point not found: TesselSDK_nativeIsLogined"),
        1u);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error,
                              "native entry point not found: TesselSDK_nativeCallFuncWithSync"),
              1u);
}

// The early exit is observed through its info line, whose trailing space is part of the expected
// text.
TEST_F(TesselSDKBridgeTest, PushBindAccountWithoutAnOpenIdDoesNotCallTheLibrary) {
    TesselSDKEngine::Instance()->PushBindAccount("");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "openId is null "));
}

// The argument list is read as alternating keys and values, so "item", "糖果", "n", "2" becomes an
// object with two members, and the 2 stays a string.
TEST_F(TesselSDKBridgeTest, AnalyticsEventsReachTheLibraryWithTheGameIdAndUnescapedText) {
    VersionManager::Instance().vInfo.appIdPellin = "game-7";
    QuenEventHelper::OnQuenEvent(QuenEventHelper::EventId_BuyItem, {"item", "糖果", "n", "2"});
    // The file is the one the fixture names in "sdkStubEventLog". It is read without stepping a
    // frame, so the test relies on the event being written before OnQuenEvent returns.
    std::ifstream in(TempDir() / "events.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const auto event = nlohmann::json::parse(line);
    EXPECT_EQ(event["gameId"], VersionManager::Instance().GetAppID());
    EXPECT_EQ(event["eventType"], "3201");
    // eventData is itself JSON text inside a string. Parsing the line removes only the outer
    // escaping, so an escaped inner text would still differ here.
    EXPECT_EQ(event["eventData"], "{\"item\":\"糖果\",\"n\":\"2\"}");
}

}  // namespace
}  // namespace dh::test
