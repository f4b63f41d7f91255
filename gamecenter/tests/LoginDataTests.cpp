// The account record: answers parsed into it, its queries, and the player's language.
#include <gtest/gtest.h>

#include "core/TimeMgr.h"
#include "core/UtilCrypt.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"
#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/Proto.h"
#include "gamecenter/UserInfo.h"

namespace dh::test {
namespace {

// Checks the account record without a server: answers are built from JSON text, parsed into the
// live record and read back through its queries. The wall clock is pinned at 1'800'000'000, which
// every time comparison here builds on. Data() gives the login object's own record, so a test can
// write a field directly and then query it. Language, open id and server list are tested as chains
// of fallbacks, which makes the order of the steps inside those tests matter.
class LoginDataTest : public EngineFixture {
  protected:
    void SetUp() override { Engine().SetWallClockBase(1'800'000'000); }
    ProtoLogin& Login() { return Proto::Instance().Login(); }
    LoginData& Data() { return Login().LoginData(); }
};

TEST_F(LoginDataTest, NewRecordDefaults) {
    EXPECT_EQ(Data().IsRealName, 2);
    ASSERT_TRUE(Data().accountCenterData);
    EXPECT_EQ(Data().accountCenterData->equipDecoration, (std::vector<int32_t>{1000, 2000, 3000}));
    // The state follows from the equipped list: 2000 is in the default list, 5 is not.
    EXPECT_EQ(AccountCenterDataExtentions::GetState(*Data().accountCenterData, 2000),
              DecorationState::Equip);
    EXPECT_EQ(AccountCenterDataExtentions::GetState(*Data().accountCenterData, 5),
              DecorationState::Lock);
    EXPECT_FALSE(Data().IsValidSession);
}

TEST_F(LoginDataTest, BindFromParts) {
    std::vector<std::string> channels, openIds;
    // Entries split at ";" and then at ",". "a" has no open id and gets an empty one, "b,1" gives
    // both, and "c,2,3" has a part too many and is dropped. The two lists stay parallel, index by
    // index.
    ParseBindFrom("a;b,1;c,2,3", channels, openIds);
    EXPECT_EQ(channels, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(openIds, (std::vector<std::string>{"", "1"}));
    // The output lists still hold the previous result here, so empty text has to clear them.
    ParseBindFrom("", channels, openIds);
    EXPECT_TRUE(channels.empty() && openIds.empty());
    ParseBindFrom("qq,7;;qq,8;wx", channels, openIds);  // a channel named twice keeps its first
    EXPECT_EQ(channels, (std::vector<std::string>{"qq", "wx"}));
    EXPECT_EQ(openIds, (std::vector<std::string>{"7", ""}));
}

TEST_F(LoginDataTest, OnlyBindIgnoresEmptyAndGuestChannels) {
    // The guest channel "1-abc" is bound and counted, giving two, yet it does not stop "qq" from
    // being the only real binding.
    Data().BindFrom = {"1-abc", "qq"};
    EXPECT_TRUE(LoginDataExtension::OnlyBind(Data(), "qq"));
    EXPECT_FALSE(LoginDataExtension::OnlyBind(Data(), "1-abc"));
    EXPECT_TRUE(LoginDataExtension::IsBind(Data(), "1-abc"));
    EXPECT_EQ(LoginDataExtension::BindCount(Data()), 2);
}

TEST_F(LoginDataTest, DeleteStateNeedsAFutureIntegerTime) {
    struct Case {
        // Against the pinned clock the first time is 100 s ahead and the second 1 s past. Text
        // that is no integer means no pending deletion.
        const char* del;
        bool pending;
    } cases[] = {{"1800000100", true}, {"1799999999", false}, {"", false}, {"soon", false}};
    for (const Case& c : cases) {
        Data().del = c.del;
        EXPECT_EQ(LoginDataExtension::GetDeleteState(Data()), c.pending) << c.del;
    }
}

TEST_F(LoginDataTest, LoginAnswerFillsTheRecord) {
    ProtoResponseParse answer(
        R"({"ret":200,"uid":77,"openId":"o","openIdForSdk":"s","del":"","adTime":30,
        "quickloginmsg":"True","svrTime":1800000500,"session":"sess","isTrueName":1,"achieve":[1,"2"],
        "gold":5,"batGold":6,"finishAchieves":[3],"discount":1,"m":9,"bindFrom":"qq,1","cardId":"c",
        "name":"n","adCount":[1,2,3],"rcdVer":4,"rcdLen":12345678901,"newFish":true,"totalPay":600,
        "nick":"Nick","freechangenick":2,
        "discountActivity":{"activityId":3,"startTime":1700000000,"endTime":1900000000.7,
            "purchasePrices":[{"purchaseId":201,"singlePrice":50,"collectionPrice":90},
                              {"purchaseId":202,"singlePrice":"x","collectionPrice":1},7]},
        "timeLimitShopItem":[{"id":101,"startTime":1700000000,"endTime":1800001000},{"id":"bad"}]})");
    Login().ParseLoginDataFromServer(answer);
    const LoginData& d = Data();
    EXPECT_EQ(d.UId, 77);
    EXPECT_EQ(d.OpenIdForSDK, "s");
    // This is the pinned clock plus adTime 30, not svrTime plus 30, which would give
    // 1'800'000'530.
    EXPECT_EQ(d.NextWatchTime, 1'800'000'030);
    EXPECT_TRUE(d.quickLoginMsg);
    EXPECT_EQ(d.Session, "sess");
    // The second element arrives as the string "2" and is still read as a number.
    EXPECT_EQ(d.HonorAchieve, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(d.GameHelpM, 9);
    EXPECT_EQ(d.BindFromOpenIds, std::vector<std::string>{"1"});
    EXPECT_EQ(d.ADCount, "1,2,3");
    // The value does not fit in 32 bits, so the field and its parsing must stay 64 bits wide.
    EXPECT_EQ(d.rcdLen, 12345678901);
    EXPECT_EQ(d.accountCenterData->nickName, "Nick");
    EXPECT_EQ(TimeMgr::Instance().ServerTime, 1'800'000'500);
    ASSERT_TRUE(d.discountActivityData);
    EXPECT_EQ(d.discountActivityData->endTime, 1'900'000'000);     // truncated
    ASSERT_EQ(d.discountActivityData->purchasePrices.size(), 1u);  // bad elements skipped
    EXPECT_EQ(d.discountActivityData->FindPrice(201)->collectionPrice, 90);
    ASSERT_TRUE(d.shopTimeLimitData && d.shopTimeLimitData->limitItems);
    ASSERT_EQ(d.shopTimeLimitData->limitItems->size(), 1u);
    // Item 101 ends at 1'800'001'000, which is 500 s after the server time just set. Item 999 has
    // no entry, and with true as the second argument it counts as valid.
    EXPECT_TRUE(d.shopTimeLimitData->IsItemValid(101, false));
    EXPECT_TRUE(d.shopTimeLimitData->IsItemValid(999, true));
    // The activity's id is 3: -1 accepts whichever activity is running, 4 does not match.
    EXPECT_TRUE(d.discountActivityData->IsActivityValid(-1));
    EXPECT_FALSE(d.discountActivityData->IsActivityValid(4));
}

TEST_F(LoginDataTest, AnswerWithoutServerTimeUsesLocalTimeAndKeepsTheActivity) {
    // An activity is put in place first to show that a discountActivity of the wrong type, here an
    // array, leaves it untouched. The shop limits behave differently: an object instead of an
    // array still creates the data, but without a list.
    Data().discountActivityData = std::make_shared<DiscountActivityData>();
    Data().discountActivityData->activityId = 8;
    Login().ParseBaseDataFromServer(
        ProtoResponseParse(R"({"ret":200,"discountActivity":[1],"timeLimitShopItem":{}})"));
    TimeMgr& clock = TimeMgr::Instance();
    EXPECT_EQ(clock.ServerTime, clock.LocalTime);
    EXPECT_EQ(Data().discountActivityData->activityId, 8);
    ASSERT_TRUE(Data().shopTimeLimitData);
    EXPECT_FALSE(Data().shopTimeLimitData->limitItems.has_value());
    EXPECT_TRUE(Data().shopTimeLimitData->IsItemValid(1, true));
}

TEST_F(LoginDataTest, LanguageFromTheSystemWhenNoneIsStored) {
    struct Case {
        engine::SystemLanguage system;
        const char* code;
        const char* server;
    } cases[] = {{engine::SystemLanguage::Russian, "en", "2"},
                 {engine::SystemLanguage::ChineseSimplified, "zh-cn", "1"},
                 {engine::SystemLanguage::ChineseTraditional, "zh-tw", "3"},
                 {engine::SystemLanguage::Japanese, "jp", "4"},
                 {engine::SystemLanguage::Korean, "ko-kr", "5"},
                 {engine::SystemLanguage::German, "de", "2"}};
    for (const Case& c : cases) {
        // Both the stored preference and the cached member must go, or the language of the
        // previous case would be returned and the system language not consulted.
        engine::Preferences::DeleteKey("Language");
        UserInfo::Instance().langue.clear();  // nothing cached yet
        engine::Device::SetSystemLanguage(c.system);
        EXPECT_EQ(UserInfo::Instance().Langue(), c.code);
        EXPECT_EQ(engine::Preferences::GetString("Language"), c.code);
        EXPECT_EQ(ProtoLogin::GetLanguageCode(), c.server);
    }
    UserInfo::Instance().SetLangue("ptbr");
    EXPECT_EQ(UserInfo::Instance().Langue(), "ptbr");
}

TEST_F(LoginDataTest, PlayerOpenIdPrefersTheStoredOne) {
    engine::Device::SetDeviceUniqueIdentifier("dev");
    // No open id is stored and the session is not valid, so the device id is the last resort. A
    // valid session's OpenId comes before it, and a stored id before both.
    EXPECT_EQ(Login().PlayerOpenId(), "dev");
    Data().IsValidSession = true;
    Data().OpenId = "open";
    EXPECT_EQ(Login().PlayerOpenId(), "open");
    Login().SetPlayerOpenId("stored");
    EXPECT_EQ(Login().PlayerOpenId(), "stored");
}

TEST_F(LoginDataTest, ServerListFromTheIpMember) {
    // The member "game" becomes the entry "Server_game", with a closing slash added when it lacks
    // one. An empty address therefore turns into "/", which is no longer empty and so takes
    // precedence below.
    Proto::GetServers(ProtoResponseParse(R"({"ip":{"game":"http://g"}})"));
    EXPECT_EQ(Proto::GameServer(), "http://g/");
    Proto::GetServers(ProtoResponseParse(R"({"ip":{"game":"http://g/","test":""}})"));
    EXPECT_EQ(Proto::mServerList()["Server_test"], "/");
    EXPECT_EQ(Proto::GameServer(), "/");  // the stored "/" wins over game
    // A truly empty entry counts as absent, so the choice falls back to the game address.
    Proto::mServerList()["Server_test"] = "";
    EXPECT_EQ(Proto::GameServer(), "http://g/");
    Proto::GetServers(ProtoResponseParse(R"({"ip":"http://other/"})"));  // not an object: unchanged
    EXPECT_EQ(Proto::mServerList().size(), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Server:http://g"));
}

TEST_F(LoginDataTest, RequestKeyIsUrlSafeAesOfDeviceOpenIdAndSession) {
    auto decoded = [](std::string key) {
        EXPECT_EQ(key.find_first_of("+/"), std::string::npos);
        // Undoes the URL-safe alphabet before decoding: "-" stands for "+" and "_" for "/".
        for (char& c : key) c = c == '-' ? '+' : c == '_' ? '/' : c;
        return UtilCrypt::DecodeAES(key);
    };
    engine::Device::SetDeviceUniqueIdentifier("dev");
    Data().OpenId = "o";
    Data().Session = "s";
    EXPECT_EQ(decoded(Proto::Instance().GetCryptKey()),
              R"({"device":"dev","openId":"o","session":"s"})");
    // The key follows each change of what it carries (the last one is kept only while unchanged).
    Data().Session = "t";
    EXPECT_EQ(decoded(Proto::Instance().GetCryptKey()),
              R"({"device":"dev","openId":"o","session":"t"})");
    engine::Device::SetDeviceUniqueIdentifier("other");
    EXPECT_EQ(decoded(Proto::Instance().GetCryptKey()),
              R"({"device":"other","openId":"o","session":"t"})");
}

}  // namespace
}  // namespace dh::test
