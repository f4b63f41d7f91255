// The client's login, session, order and user-message calls against the real service.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/CoroutineManager.h"
#include "core/TimeMgr.h"
#include "core/UtilCrypt.h"
#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/SessionVault.h"
#include "gamecenter/tests/GameCenterFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// A peer that accepts connections (through the kernel's backlog) and never answers.
class SilentPeer {
  public:
    // The port is left at zero, so the kernel picks a free one at bind and getsockname reads it
    // back. Nothing calls accept or reads, so a request sent here stays pending until its own
    // timeout.
    SilentPeer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // Closing the socket frees the port, after which connections to it are refused.
    // ATransportFailureLeavesTheGuardToItsTimer depends on this.
    ~SilentPeer() { ::close(fd_); }
    // The text before the port is 17 characters long. One test cuts the port out at that offset,
    // so a change of scheme or host has to be carried over there.
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Whether a stored text opens with the test or the release key of the settings.
// Whether `text` decrypts to `plain` with a key shipped in the binary. (A wrong key still
// "decrypts" about one text in 256 to something with valid padding, so the text is compared.)
bool OpensWithAShippedKey(const std::string& text, const std::string& plain) {
    std::string error;
    for (const bool isTest : {false, true}) {
        // A sealed text has its prefix cut off before decoding, and the 4 has to match the length
        // of kPrefix. A text in the old form has no prefix and is decoded whole.
        auto bytes = UtilCrypt::Base64Decode(
            text.starts_with(SessionVault::kPrefix) ? text.substr(4) : text, &error);
        if (!bytes) continue;
        // A wrong key usually fails on the padding and yields nothing; the loop then goes on to
        // the other key.
        auto opened = UtilCrypt::AesCbcDecrypt(*bytes, UtilCrypt::GameCenterKey(isTest), &error);
        if (opened && opened->find(plain) != std::string::npos) return true;
    }
    return false;
}

class LoginFlowTest : public GameCenterFixture {
  protected:
    int LoginStateChanges() const { return loginStateChanges; }

    // The base set-up runs first and the handler is filled before it is registered, so the count
    // starts at zero and covers just the changes the test itself causes.
    void SetUp() override {
        GameCenterFixture::SetUp();
        loginHandler = Handler<>([this] { ++loginStateChanges; });
        SignalFactory::Create<SDKManager::LoginStateChangeSignal>().AddListener(loginHandler);
    }
    // The handler captures this fixture and has to leave the signal before the fixture goes away.
    void TearDown() override {
        SignalFactory::Create<SDKManager::LoginStateChangeSignal>().RemoveListener(loginHandler);
        GameCenterFixture::TearDown();
    }

    int loginStateChanges = 0;
    Handler<> loginHandler;
};

TEST_F(LoginFlowTest, DeviceLoginEndToEnd) {
    ASSERT_TRUE(DeviceLogin());
    const LoginData& data = Login().LoginData();
    EXPECT_TRUE(data.IsValidSession);
    EXPECT_GT(data.UId, 0);
    EXPECT_EQ(data.OpenId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(data.Session.size(), 32u);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 100);  // the new account's candy, from gameitems
    EXPECT_EQ(SDKManager::LoginMode(), "Device");
    EXPECT_EQ(TimeMgr::Instance().ServerTime, kServerClock);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "pve服务器登录成功"));
    EXPECT_EQ(loginStateChanges, 0);

    // Stored: uid and open id, and the record with the session sealed with the device's own
    // key, never in clear nor under the game's shipped key.
    EXPECT_EQ(engine::Preferences::GetString("LastLoginUid"), std::to_string(data.UId));
    EXPECT_EQ(engine::Preferences::GetString("Login.PlayerOpenId"), data.OpenId);
    std::string stored = engine::Preferences::GetString("Prefs_PlayerLocalData");
    // Searches the whole stored text, so the session would be found under whatever member it had
    // been written in clear.
    EXPECT_EQ(stored.find(data.Session), std::string::npos);
    Json record = Json::parse(stored);
    EXPECT_EQ(record["UId"], data.UId);
    const std::string sealed = record["Session"].get<std::string>();
    EXPECT_EQ(SessionVault::Open(sealed), data.Session);
    EXPECT_FALSE(OpensWithAShippedKey(sealed, data.Session));
    const auto keyFile =
        std::filesystem::path(engine::Device::PersistentDataPath()) / SessionVault::kKeyFile;
    // The mask keeps the permission bits alone. Owner read and write must be exactly what is set,
    // so an extra group or other bit fails the test.
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_GT(record["ExpireTime"].get<int64_t>(), kServerClock + 604000);

    // The request line names the call; the answer's session never reaches the log.
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning,
                              "[Call(" + server.BaseUrl() + "user)]Method:POST Sign:1_6"),
              1u);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "1_6 Response:"), 1u);
    // The answer itself is logged as a warning, so each warning line is searched for the session
    // and not just the response line.
    for (const auto& line : log.Messages(LogLevel::Warning))
        EXPECT_EQ(line.find(data.Session), std::string::npos);

    // The answer's server list names this service.
    ProtoResponseParse answer = Proto::SocialProto()->parse;
    Proto::mServerList().clear();
    Proto::GetServers(answer);
    EXPECT_EQ(Proto::GameServer(), server.BaseUrl());
}

// A test build (its manifest says isTest) encrypts its keys with the test key: a service that
// reads them with the test key lets it in, one that reads them with the release key refuses it.
TEST_F(LoginFlowTest, ATestBuildIsReadByATestKeyServiceOnly) {
    // Serves the manifest that the version manager downloads from appCDN. The build becomes a test
    // build by the same path as in the running game, not by setting the flag directly.
    server.Routes().Get(
        "/Android/VersionInfo.json", [](const devserver::Request&, devserver::Response& res) {
            res.SetContent(R"({"luaBundleName":"lua","isTest":true,"isSDKLogin":false})",
                           "application/json");
        });
    auto& versions = VersionManager::Instance();
    versions.appCDN = server.BaseUrl();
    CoroutineManager::StartCoroutine(versions.Init());
    ASSERT_TRUE(StepUntil([&] { return versions.bDone; }));
    ASSERT_TRUE(versions.vInfo.isTest);
    // The second service has its own route and database, so both run side by side on one server
    // and differ for the client in address and key.
    auto testService = MountService("/testkeys/", Settings::Instance().GetString("testKey"));
    ASSERT_TRUE(testService);

    Proto::mServerList()["Server_game"] = server.BaseUrl() + "testkeys/";
    ASSERT_TRUE(DeviceLogin());
    Counter check;  // the request key of later calls is read too
    Login().Call_CheckSession(check.Success(), check.Failed());
    ASSERT_TRUE(StepUntil([&] { return check.Done(); }));
    EXPECT_EQ(check.success, 1);

    Proto::mServerList()["Server_game"] = server.BaseUrl();  // the release-key service
    // DeviceLogin waits for State to leave None. The Success of the login above must be cleared
    // first, or the wait could end on it.
    LoginToPVEServer::Instance().State = PVEServerLoginState::None;
    EXPECT_FALSE(DeviceLogin());
    EXPECT_EQ(Proto::SocialProto()->parse.GetInt("ret"), int32_t(ProtoError::ProtoStatusParamErr));
}

// A record stored under the old key is read once and stored again sealed with the device key;
// the seal opens only with this device's key file.
TEST_F(LoginFlowTest, AnOldStoredSessionIsSealedWithTheDeviceKey) {
    Json old = {
        {"UId", 7}, {"Session", UtilCrypt::EncodeAES("old-session")}, {"OpenId", "someone"}};
    // Must be written before the first LoginData() call, since that call loads the stored record
    // and seals its session again.
    engine::Preferences::SetString("Prefs_PlayerLocalData", old.dump());
    Login().LoginData();
    Json record = Json::parse(engine::Preferences::GetString("Prefs_PlayerLocalData"));
    const std::string sealed = record["Session"].get<std::string>();
    EXPECT_TRUE(SessionVault::IsSealed(sealed)) << sealed;
    EXPECT_EQ(SessionVault::Open(sealed), "old-session");
    EXPECT_FALSE(OpensWithAShippedKey(sealed, "old-session"));
    EXPECT_EQ(record["UId"], 7);
    EXPECT_EQ(record["OpenId"], "someone");

    // Drops the record in memory so that the next LoginData() has to load the stored one again.
    // Sealing it a second time would change the text compared below.
    Login().ClearLoginData();
    Login().LoginData();  // read once: a sealed record stays as it is
    EXPECT_EQ(Json::parse(engine::Preferences::GetString("Prefs_PlayerLocalData"))["Session"],
              sealed);

    // The key file lives in the persistent folder. In a new folder that key does not exist, so the
    // same sealed text cannot be opened.
    engine::Device::SetPersistentDataPath((TempDir() / "another-device").string());
    EXPECT_EQ(SessionVault::Open(sealed), std::nullopt);
}

// A damaged key file is replaced; what it sealed is lost, never read with a guessed key.
TEST_F(LoginFlowTest, ADamagedSessionKeyFileIsReplaced) {
    // The first seal also creates the key file that is damaged next.
    const std::string sealed = SessionVault::Seal("s-1");
    const auto keyFile =
        std::filesystem::path(engine::Device::PersistentDataPath()) / SessionVault::kKeyFile;
    // The temporary stream closes at the end of this statement, so the damaged text is on disk
    // before Open reads it.
    std::ofstream(keyFile, std::ios::trunc) << "not a key";
    EXPECT_EQ(SessionVault::Open(sealed), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SessionVault: the key file " + keyFile.string() +
                                                    " is damaged; a new key replaces it"));
    // The replacement key has to work in both directions: a new seal made with it opens again.
    EXPECT_EQ(SessionVault::Open(SessionVault::Seal("s-2")), "s-2");
}

// The key is read again once its file changes: a key file loosened after a seal is made
// private again by the next one, and a replaced key is the one used.
TEST_F(LoginFlowTest, TheSessionKeyFileIsCheckedAgainWhenItChanges) {
    const std::string first = SessionVault::Seal("s-1");
    const auto keyFile =
        std::filesystem::path(engine::Device::PersistentDataPath()) / SessionVault::kKeyFile;
    // Adds one bit to the permissions and leaves the contents alone. The key is still the same, so
    // the first seal must open, and that very read also restores the owner-only permissions.
    std::filesystem::permissions(keyFile, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(SessionVault::Open(first), "s-1");
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ofstream(keyFile, std::ios::trunc) << std::string(32, 'a');  // another valid key
    // The comparison is with the old text and not with "nothing": a different key can by chance
    // leave valid padding and yield some other text.
    EXPECT_NE(SessionVault::Open(first), std::optional<std::string>("s-1"));
    EXPECT_EQ(SessionVault::Open(SessionVault::Seal("s-2")), "s-2");
}

TEST_F(LoginFlowTest, CheckSessionSucceedsWithTheSession) {
    ASSERT_TRUE(DeviceLogin());
    // Copied before the call, because LoginData() returns the live record and a reference would
    // compare the session with itself.
    const std::string session = Login().LoginData().Session;
    Counter c;
    Login().Call_CheckSession(c.Success(), c.Failed());
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(c.success, 1);
    EXPECT_EQ(c.failed, 0);
    EXPECT_TRUE(Login().LoginData().IsValidSession);
    EXPECT_EQ(Login().LoginData().Session, session);
    EXPECT_FALSE(Login().isCallLogin);
    EXPECT_EQ(loginStateChanges, 0);
}

TEST_F(LoginFlowTest, CheckSessionFailureDiscardsTheRecord) {
    ASSERT_TRUE(DeviceLogin());
    // LoginData() returns the live record, so this changes the session that the next request key
    // carries. The service does not know it and refuses the call.
    Login().LoginData().Session = "stale";
    Counter c;
    Login().Call_CheckSession(c.Success(), c.Failed());
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(c.failed, 1);
    EXPECT_FALSE(Login().LoginData().IsValidSession);
    EXPECT_EQ(Login().LoginData().UId, 0);  // a fresh record
    EXPECT_EQ(SDKManager::LoginMode(), "");
    EXPECT_TRUE(GameItemMgr::Instance().gameItems.empty());
    EXPECT_EQ(loginStateChanges, 1);  // from the delete only
}

TEST_F(LoginFlowTest, SameSignTwiceSendsOneRequest) {
    ASSERT_TRUE(DeviceLogin());
    // The login has already sent requests, so the test compares against the count at this point.
    const int before = requests;
    Counter first, second;
    ProtoLogin::MessageArgs args{{"purchaseID", "101"}, {"plat", "1"}};
    Login().Call_UserMessage(first.Success(), first.Failed(), 20, 1, "buyItemFormShop", &args,
                             nullptr);
    // Uses the same sign while the first call is still under way. It is dropped silently: neither
    // of its callbacks runs, which is why the test waits for the first call alone.
    Login().Call_UserMessage(second.Success(), second.Failed(), 20, 1, "buyItemFormShop", &args,
                             nullptr);
    ASSERT_TRUE(StepUntil([&] { return first.Done(); }));
    // Gives a wrongly sent second request time to reach the server before the requests are
    // counted.
    StepFrames(30);
    EXPECT_EQ(requests - before, 1);
    EXPECT_EQ(first.success, 1);
    EXPECT_EQ(second.success + second.failed, 0);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 70);  // one potion for 30 candy
}

TEST_F(LoginFlowTest, AnEmptySignIsNeverDeduplicated) {
    ASSERT_TRUE(DeviceLogin());
    const int before = requests;
    int answers = 0;
    for (int i = 0; i < 2; ++i) {
        // Sign is left unset here. Such requests are not matched against each other, so both are
        // sent although they are identical.
        auto request = std::make_shared<ProtoRequest>();
        request->Route = "user";
        request->BodyBytes = R"({"Cmd":"nothing","Data":{}})";
        request->OnResponse = [&](ProtoRequest&, ProtoResponseParse&) { ++answers; };
        Proto::SocialProto()->Call(request);
    }
    // The handlers write to a local counter by reference, so both answers must be in before the
    // test ends.
    ASSERT_TRUE(StepUntil([&] { return answers == 2; }));
    EXPECT_EQ(requests - before, 2);
}

TEST_F(LoginFlowTest, LoginGuardDropsCallsAndLiftsAfterTenSeconds) {
    SilentPeer peer;
    Proto::mServerList()["Server_game"] = peer.BaseUrl();
    Counter first, second;
    // The call raises the guard at once, before any answer. The login attempted next finds it
    // raised and returns without sending.
    Login().Call_CheckSession(first.Success(), first.Failed());
    EXPECT_TRUE(Login().isCallLogin);
    Login().LoginData().OpenId = "x";
    Login().Call_LoginGameCenter(second.Success(), second.Failed(), {});
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "[Call("), 1u);  // the second sent nothing
    // Engine time stops at 9.9 s, just short of the guard's ten seconds, and the next step takes
    // it to 10.1 s. The request timeout runs in real time, so quick stepping does not trigger it.
    StepSeconds(9.9);
    EXPECT_TRUE(Login().isCallLogin);
    StepSeconds(0.2);
    EXPECT_FALSE(Login().isCallLogin);
    // No callback has run at this point, so the guard was lifted by its timer and not by an
    // answer. The dropped login is not reported as failed either.
    EXPECT_EQ(first.success + first.failed + second.success + second.failed, 0);
    Login().Call_LoginGameCenter(second.Success(), second.Failed(), {});
    EXPECT_TRUE(Login().isCallLogin);  // accepted again
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "[Call("), 2u);
}

TEST_F(LoginFlowTest, AnAnsweredLoginLeavesNoGuardRoutineRunning) {
    // One step lets the routines of the set-up settle, so the count is a steady base. If an answer
    // left its ten-second guard routine running, three calls would raise the count by three.
    Step();
    const size_t before = Engine().Routines().Count();
    for (int i = 0; i < 3; ++i) {
        Counter c;
        Login().Call_CheckSession(c.Success(), c.Failed());
        ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
        EXPECT_FALSE(Login().isCallLogin);
    }
    Step();
    EXPECT_EQ(Engine().Routines().Count(), before);
}

TEST_F(LoginFlowTest, APeerThatNeverAnswersTimesOutAtTheRequestTimeOut) {
    EXPECT_EQ(ProtoServer::RequestTimeout(), 5.0f);  // what every engine starts with
    // Shortened so that the test need not wait the default five seconds of real time.
    ProtoServer::SetRequestTimeout(0.3f);
    SilentPeer peer;
    Proto::mServerList()["Server_game"] = peer.BaseUrl();
    Counter c;
    auto start = std::chrono::steady_clock::now();
    Login().Call_CheckSession(c.Success(), c.Failed());
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bound lies a little under the 0.3 s timeout to leave room for timer granularity, yet it
    // still rules out an immediate failure.
    EXPECT_GE(waited, 0.25);
    EXPECT_EQ(c.failed, 1);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "url:" + peer.BaseUrl() + "user,网络错误,访问失败"));
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);  // the transport's reason
    // A timed-out call leaves no entry behind.
    EXPECT_TRUE(ProtoServer::callCount().empty());
}

TEST_F(LoginFlowTest, ATransportFailureLeavesTheGuardToItsTimer) {
    int port = 0;
    {
        SilentPeer closed;  // a port that refuses once the peer is gone
        port = std::stoi(closed.BaseUrl().substr(17));
    }
    Proto::mServerList()["Server_game"] = "http://127.0.0.1:" + std::to_string(port) + "/";
    Counter c;
    Login().Call_CheckSession(c.Success(), c.Failed());
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(c.success, 0);
    // The failure callback has run, yet the guard stays up: an answer from a server lowers it, a
    // failed connection does not. After 10.1 s of engine time the timer has done so.
    EXPECT_TRUE(Login().isCallLogin);
    StepSeconds(10.1);
    EXPECT_FALSE(Login().isCallLogin);
}

TEST_F(LoginFlowTest, EmptyServerAddressFailsAtOnce) {
    Proto::mServerList().clear();
    Counter c;
    ProtoLogin::MessageArgs args;
    Login().Call_UserMessage(c.Success(), c.Failed(), 1, 27, "gm", &args, nullptr);
    // Checked without a single step: with no address the failure callback runs inside the call
    // itself.
    EXPECT_EQ(c.failed, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ServerAddress is Empty"));
}

TEST_F(LoginFlowTest, OrdersOfOtherAccountsAreRefused) {
    ASSERT_TRUE(DeviceLogin());
    // The order is real and paid but belongs to the next account id. The service answers as if it
    // did not exist, and the caller's candy stays at 100.
    const std::string order = service->Store().AddPaidOrder(Login().LoginData().UId + 1, 1);
    Counter c;
    Login().Call_CheckOrdId(c.Success(), c.Failed(), {order});
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(Proto::SocialProto()->parse.GetInt("ret"),
              int32_t(ProtoError::ProtoStatusOrderNotExist));
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 100);
}

TEST_F(LoginFlowTest, CandyPurchaseWithTooLittleCandyFails) {
    ASSERT_TRUE(DeviceLogin());
    Counter c;
    int32_t ret = 0;
    // Four potions at 30 candy each cost 120, more than the 100 a new account holds.
    ProtoLogin::MessageArgs args{
        {"purchaseID", "101"}, {"amount", "4"}, {"plat", "1"}};  // 120 candy
    Login().Call_UserMessage(c.Success(), c.Failed(), 20, 1, "buyItemFormShop", &args, nullptr);
    ASSERT_TRUE(StepUntil([&] {
        // The result code is read in the wait itself, from the answer the protocol object holds
        // when the call is done.
        ret = Proto::SocialProto()->parse.GetInt("ret");
        return c.Done();
    }));
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(ret, int32_t(ProtoError::ProtoStatusGoldNotEnough));
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 100);
    // A refused purchase leaves no trace: the candy is unchanged and the potion has no entry, not
    // even one with count 0.
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1001), nullptr);
}

TEST_F(LoginFlowTest, CandyPurchaseGrantsTheTableGoods) {
    ASSERT_TRUE(DeviceLogin());
    std::vector<std::string> calls;
    // Set after the login, so the candy announced during the login is not among the recorded
    // calls.
    GameItemMgr::SetScriptCall([&](std::string_view f, std::string_view a) {
        calls.push_back(std::string(f) + ":" + std::string(a));
    });
    Counter c;
    bool gotData = false;
    ProtoLogin::MessageArgs args{{"purchaseID", "201"},
                                 {"plat", "1"}};  // 60 candy: 2 potions, 2 tickets
    Login().Call_UserMessage(c.Success(), c.Failed(), 20, 1, "buyItemFormShop", &args,
                             [&](ProtoResponseParse&) { gotData = c.success == 0; });
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_TRUE(gotData);  // the data callback runs before success
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 40);
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1001)->Num(), 2);
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1002)->Num(), 2);
    // The answer carries both the new count and the change: 100 - 60 = 40, with a deltanum of -60.
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1)->Data().deltanum, -60);
    EXPECT_EQ(calls, (std::vector<std::string>{"OriginModeItemCountChange:1|40",
                                               "OriginModeItemCountChange:1001|2",
                                               "OriginModeItemCountChange:1002|2"}));
}

TEST_F(LoginFlowTest, RewardCodeAnswersAreCheckedWithTheirSign) {
    // The code grants 50 of item 1, so the new account's 100 candy becomes 150. The second call
    // sends the same code again and gets the error for a used one.
    service->Store().AddRewardCode("GIFT", {{1, 50, 0}});
    ASSERT_TRUE(DeviceLogin());
    Counter c;
    ProtoLogin::MessageArgs args{{"code", "GIFT"}};
    Login().Call_UserMessage(c.Success(), c.Failed(), 1, ProtoLogin::GetRewardCode, "getRewardCode",
                             &args, nullptr);
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(c.success, 1);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 150);

    Counter used;
    // Has the same sign as the call above and is sent all the same, because that call has been
    // answered by now.
    Login().Call_UserMessage(used.Success(), used.Failed(), 1, ProtoLogin::GetRewardCode,
                             "getRewardCode", &args, nullptr);
    ASSERT_TRUE(StepUntil([&] { return used.Done(); }));
    EXPECT_EQ(used.failed, 1);
    EXPECT_EQ(Proto::SocialProto()->parse.GetInt("ret"),
              int32_t(ProtoError::ErrorCodeRewardCodeUsed));
}

TEST_F(LoginFlowTest, RewardCodeAnswerWithABadSignGrantsNothing) {
    // The login goes to the real service; the address is switched to the forged route just for the
    // reward call.
    ASSERT_TRUE(DeviceLogin());
    // A peer that answers the reward code with a forged digest.
    server.Routes().Post("/forged/user", [](const devserver::Request&, devserver::Response& res) {
        res.SetContent(R"({"ret":200,"gameitems":[{"id":1,"num":9999}],"sign":"00"})",
                       "application/json");
    });
    Proto::mServerList()["Server_game"] = server.BaseUrl() + "forged/";
    int32_t seenRet = 0;
    Counter c;
    ProtoLogin::MessageArgs args{{"code", "GIFT"}};
    Login().Call_UserMessage(c.Success(), c.Failed(), 1, ProtoLogin::GetRewardCode, "getRewardCode",
                             &args, [&](ProtoResponseParse& p) { seenRet = p.GetInt("ret"); });
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(seenRet, 200);  // the handler still sees the answer
    // The answer offers 9999 candy with ret 200, but its digest does not match, so its items are
    // not applied. A good result code alone is not enough for a reward.
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 100);
}

TEST_F(LoginFlowTest, ItemsExpireAtTheirDateInSteppedTime) {
    service->Store().AddRewardCode("TIMED", {{1001, 1, kServerClock + 10}});
    ASSERT_TRUE(DeviceLogin());
    std::vector<int32_t> notified, expired;
    Handler<GameItem*> onItem([&](GameItem* i) { notified.push_back(i->Data().id); });
    Handler<GameItem*> onExpire([&](GameItem* i) { expired.push_back(i->Data().id); });
    // Registered after the login, so the new account's candy does not appear among the notified
    // ids.
    SignalFactory::Create<NotifyItemSignal>().AddListener(onItem);
    SignalFactory::Create<NotifyExpireSignal>().AddListener(onExpire);
    Counter c;
    ProtoLogin::MessageArgs args{{"code", "TIMED"}};
    Login().Call_UserMessage(c.Success(), c.Failed(), 1, ProtoLogin::GetRewardCode, "getRewardCode",
                             &args, nullptr);
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(notified, std::vector<int32_t>{1001});
    // Waiting for the answer may already have used some engine time, so 8.5 s keeps a margin
    // before the date at 10 s. Two more seconds reach at least 10.5 s, safely past it.
    StepSeconds(8.5);
    EXPECT_TRUE(expired.empty());
    StepSeconds(2.0);
    EXPECT_EQ(expired, std::vector<int32_t>{1001});
    EXPECT_FALSE(GameItemMgr::Instance().GetItem(1001)->IsOK());
    // The handlers are locals and capture locals, so they must leave the signals before the test
    // returns.
    SignalFactory::Create<NotifyItemSignal>().RemoveListener(onItem);
    SignalFactory::Create<NotifyExpireSignal>().RemoveListener(onExpire);
}

// The SDK signed the entity's exact text; the client sends it on byte for byte, number forms
// and escapes included.
TEST_F(LoginFlowTest, SdkLoginWithTheStandInSignature) {
    // Parsing this text and writing it again would change it: 1.50 could become 1.5, the escaped
    // letter a plain one, and "\/" a bare slash. A changed byte no longer matches the signature.
    const std::string entity =
        R"({"openId":"sdk-user-7","time":1700000000,"ratio":1.50,"name":"caf\u00e9","path":"a\/b"})";
    // The record is joined from strings because building it as a JSON value would normalise the
    // entity before the client ever saw it.
    SDKManager::Instance().loginCompleteJson =
        R"({"entity":)" + entity + R"(,"sign":")" +
        devserver::GameCenterService::SignLoginEntity(entity, kSdkKey) + "\"}";
    VersionManager::Instance().vInfo.isSDKLogin = true;
    auto& driver = LoginToPVEServer::Instance();
    driver.StartLogin();
    ASSERT_TRUE(StepUntil([&] { return driver.State != PVEServerLoginState::None; }));
    EXPECT_EQ(driver.State, PVEServerLoginState::Success);
    EXPECT_EQ(Login().LoginData().OpenId, "sdk-user-7");
    EXPECT_EQ(SDKManager::LoginMode(), "WXMINIGAME");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "LoginSDKAndServer Success: " +
                                                    std::to_string(Login().LoginData().UId)));
    ASSERT_FALSE(Bodies().empty());
    // Looks in the first body received, which is the login, for the entity exactly as it was
    // signed.
    EXPECT_NE(Bodies().front().find(R"("entity":)" + entity + ","), std::string::npos)
        << Bodies().front();
    // Entity and signature are masked in the request line.
    EXPECT_EQ(
        log.CountPrefix(LogLevel::Warning, "[Call(" + server.BaseUrl() +
                                               "user)]Method:POST Sign:1_1 Route:user Args:***,"),
        1u);
    for (const auto& line : log.Messages(LogLevel::Warning))
        EXPECT_EQ(line.find(entity), std::string::npos) << line;
}

// An entity that is not exactly one JSON value is refused before anything is sent.
TEST_F(LoginFlowTest, AnSdkEntityThatIsNotOneJsonValueIsRefused) {
    // The cases are an empty text, an object cut short, an object followed by a second one, and a
    // bare word.
    for (const char* entity :
         {"", R"({"openId":"secret-id")", R"({"openId":"secret-id"} {})", "secret-id"}) {
        log.Clear();
        Counter c;
        Login().Call_LoginSDK(c.Success(), c.Failed(),
                              {entity, "channel", Proto::GetDeviceId(), "sign"});
        EXPECT_EQ(c.failed, 1) << entity;
        EXPECT_EQ(c.success, 0) << entity;
        // A refused entity must not leave the guard raised, or the next pass of this loop would be
        // dropped instead of refused.
        EXPECT_FALSE(Login().isCallLogin) << entity;
        auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << entity;
        EXPECT_TRUE(errors[0].starts_with("SDK LoginJson Parse Failed: ")) << errors[0];
        // The parser's message could quote the text it failed on, so the logged error is checked
        // for the player's id.
        EXPECT_EQ(errors[0].find("secret-id"), std::string::npos) << errors[0];
    }
    EXPECT_EQ(requests, 0);
}

TEST_F(LoginFlowTest, SdkLoginWithAForgedSignatureFails) {
    Json record = {{"entity", {{"openId", "sdk-user-7"}}}, {"sign", "forged"}};
    // The record itself is readable here, so the request is sent and it is the service that
    // refuses the signature.
    SDKManager::Instance().loginCompleteJson = record.dump();
    auto& driver = LoginToPVEServer::Instance();
    driver.LoginBySDK();
    ASSERT_TRUE(StepUntil([&] { return driver.State != PVEServerLoginState::None; }));
    EXPECT_EQ(driver.State, PVEServerLoginState::Failed);
    EXPECT_FALSE(Login().LoginData().IsValidSession);
    EXPECT_EQ(SDKManager::LoginMode(), "");
    EXPECT_EQ(loginStateChanges, 1);
}

TEST_F(LoginFlowTest, UnreadableSdkLoginRecordSendsNothing) {
    // The record has an entity but no "sign" member, which makes it unreadable as a login record.
    SDKManager::Instance().loginCompleteJson = R"({"entity":{"openId":"secret-id"}})";
    LoginToPVEServer::Instance().LoginBySDK();
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "[Call("), 0u);
    auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("SDK LoginJson Parse Failed: "));
    EXPECT_EQ(errors[0].find("secret-id"), std::string::npos);
    // State stays None, so waiting for it to change would never succeed. The test checks the
    // outcome straight after the call instead.
    EXPECT_EQ(LoginToPVEServer::Instance().State, PVEServerLoginState::None);
}

TEST_F(LoginFlowTest, RequestsWithAForeignDeviceKeyAreRefused) {
    ASSERT_TRUE(DeviceLogin());
    // The request key carries the device id next to the session. The session is still genuine, but
    // it was issued to the first device, so the service asks for a new login.
    engine::Device::SetDeviceUniqueIdentifier(
        "ffffffffffffffffffffffffffffffff");  // another cookie
    Counter c;
    Login().Call_CheckSession(c.Success(), c.Failed());
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(Proto::SocialProto()->parse.GetInt("ret"), int32_t(ProtoError::TipRelogin));
}

// Answers a bad peer might give: each reaches the handler with the documented defaults.
TEST_F(LoginFlowTest, MalformedAnswersReadAsDefaults) {
    std::string body;
    // The route reads body by reference, so each case only has to change the text before its call.
    server.Routes().Post("/bad/user", [&body](const devserver::Request&, devserver::Response& res) {
        res.SetContent(body, "application/json");
    });
    // Numbers in strings are read, "200" as 200, while arrays and objects read as 0. 1e400 is
    // beyond a double and makes the whole text fail to parse; 1e300 parses but does not fit the
    // integer, so that uid alone becomes 0.
    struct Case {
        const char* body;
        bool parses;
        int32_t ret;
        int64_t uid;
    } cases[] = {
        {"<html>oops</html>", false, 0, 0},
        {R"([{"ret":200}])", false, 0, 0},
        {R"({"ret":"200","uid":"12"})", true, 200, 12},
        {R"({"ret":[200],"uid":{"a":1},"gameitems":"none"})", true, 0, 0},
        {R"({"ret":200,"uid":123456789012345678901234567890,"gameitems":[{"id":1,"num":1e400}]})",
         false, 0, 0},
        {R"({"ret":200,"uid":1e300,"gameitems":[{"id":1,"num":99999999999}]})", true, 200, 0},
    };
    Proto::mServerList()["Server_game"] = server.BaseUrl() + "bad/";
    for (const Case& c : cases) {
        body = c.body;
        log.Clear();
        // Neither 0 nor 200 equals -1, so this start value shows whether the handler has run, even
        // for an answer that reads as zero.
        int32_t ret = -1;
        int64_t uid = -1;
        auto request = std::make_shared<ProtoRequest>();
        request->Route = "user";
        request->OnResponse = [&](ProtoRequest&, ProtoResponseParse& p) {
            ret = p.GetInt("ret");
            uid = p.GetInt64("uid");
        };
        Proto::SocialProto()->Call(request);
        ASSERT_TRUE(StepUntil([&] { return ret != -1; })) << c.body;
        EXPECT_EQ(ret, c.ret) << c.body;
        EXPECT_EQ(uid, c.uid) << c.body;
        // The parse error quotes the whole answer and must appear for the unparsable cases and for
        // no others.
        EXPECT_EQ(log.Contains(LogLevel::Warning, std::string("服务端返回Json解析错误：") + c.body),
                  !c.parses)
            << c.body;
    }
    ASSERT_NE(GameItemMgr::Instance().GetItem(1),
              nullptr);  // the last answer's item, count unreadable
    // 99999999999 does not fit the 32-bit count and reads as 0, but the item is still stored.
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1)->Num(), 0);
}

// The session never reaches the log, whatever its type, the escapes of its name, or whether
// the answer parses.
TEST_F(LoginFlowTest, NoAnswerLogsTheSessionInClear) {
    std::string body;
    server.Routes().Post("/leaky/user",
                         [&body](const devserver::Request&, devserver::Response& res) {
                             res.SetContent(body, "application/json");
                         });
    Proto::mServerList()["Server_game"] = server.BaseUrl() + "leaky/";
    // The answers cover a number, an escaped member name, a text missing its closing brace and an
    // array. The broken one matters because it goes through the parse-error log as well.
    for (const char* answer :
         {R"({"ret":200,"session":730045219})", R"({"ret":200,"sess\u0069on":"730045219"})",
          R"({"ret":200,"session":"730045219")", R"({"ret":200,"session":[730045219]})"}) {
        body = answer;
        log.Clear();
        bool answered = false;
        auto request = std::make_shared<ProtoRequest>();
        request->Route = "user";
        // The sign gives the response line the prefix counted below. Each answer is awaited before
        // the next pass, since a call with a sign still under way would be dropped.
        request->Sign = "1_2";
        request->OnResponse = [&](ProtoRequest&, ProtoResponseParse&) { answered = true; };
        Proto::SocialProto()->Call(request);
        ASSERT_TRUE(StepUntil([&] { return answered; })) << answer;
        EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "1_2 Response:"), 1u) << answer;
        // An answer that fails to parse is logged in more than one place, so three levels are
        // searched and not just the response line.
        for (const LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
            for (const auto& line : log.Messages(level))
                EXPECT_EQ(line.find("730045219"), std::string::npos) << line;
    }
}

TEST_F(LoginFlowTest, AnswerWithoutHandlerFails) {
    Counter c;
    auto request = std::make_shared<ProtoRequest>();
    request->Route = "user";
    // With no OnResponse set, even a received answer has nowhere to go and ends in the failure
    // callback.
    request->OnFailed = c.Failed();
    Proto::SocialProto()->Call(request);
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, server.BaseUrl() + "userrequest.OnResponse 为null"));
}

TEST_F(LoginFlowTest, UserMessageWithEmptySessionKeepsTheStoredOne) {
    ASSERT_TRUE(DeviceLogin());
    const std::string session = Login().LoginData().Session;
    Counter c;
    ProtoLogin::MessageArgs args{{"purchaseID", "101"}};
    Login().Call_UserMessage(c.Success(), c.Failed(), 20, 1, "buyItemFormShop", &args, nullptr);
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    // The answer to a purchase brings no new session. Overwriting the stored one with an empty
    // text would make the following calls fail their session check.
    EXPECT_EQ(Login().LoginData().Session, session);
}

}  // namespace
}  // namespace dh::test
