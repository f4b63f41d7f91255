// The game-center service over real HTTP on loopback and a real SQLite file: accounts bound
// to their device, reward codes checked when the store opens, amounts as numbers or text,
// grants that would overflow a count, replayed payments and hostile envelopes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/UtilCrypt.h"
#include "devserver/DevServer.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "devserver/tests/RawClient.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::devserver {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using test::RawClient;

constexpr const char* kSdkKey = "sdk-key";
constexpr int32_t kCandy = 1;
constexpr int32_t kPotion = 1001;

// Swaps the two Base64 characters outside the URL-safe alphabet, + for - and / for _, and leaves
// any = padding in place.
std::string UrlSafe(std::string base64) {
    for (char& c : base64) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return base64;
}

struct Session {
    std::string device, openId, session;
    int64_t uid = 0;
};

class GameCenterServiceTest : public test::EngineFixture {
  protected:
    void SetUp() override { Open(); }

    // Mounts a new service on a new server over the database file in TempDir(). SetUp() calls it
    // for each test, and a test may reset both pointers and call it again to reopen the same file
    // with its changed contents.
    void Open() {
        GameCenterOptions options;
        options.database = TempDir() / "gamecenter.sqlite3";
        options.findOffer = [](int32_t id) -> std::optional<ShopOffer> {
            if (id == 1) return ShopOffer{0, {{kCandy, 60, 0}}};     // a candy bag, paid with money
            if (id == 101) return ShopOffer{30, {{kPotion, 1, 0}}};  // a potion for 30 candy
            return std::nullopt;
        };
        // An account made by a login starts with 100 candy, the base of the balances expected
        // below: 70 after one potion, 150 after a 50-candy code, 160 after one candy bag.
        options.initialItems = {{kCandy, 100, 0}};
        options.cipherKey = UtilCrypt::GameCenterKey(false);
        options.sdkSharedKey = kSdkKey;
        options.clock = [] { return int64_t(1'800'000'000); };
        server = std::make_unique<DevServer>();
        std::string error;
        service = MountGameCenter(server->Routes(), options, error);
        ASSERT_TRUE(service) << error;
        // Port 0 lets the system pick a free port, so the number has to be kept for the clients.
        port = server->Start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
    }

    // The HTTP answer to a POST of `body` to `route` with the device cookie.
    std::optional<test::RawAnswer> Post(const std::string& route, const std::string& body,
                                        const std::string& device = "device-a") {
        RawClient client(port);
        client.Send("POST " + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: device=" + device +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        return client.ReadAnswer(2s);
    }
    // Turns a missing answer or a status other than 200 into {"http": status}, with 0 for no
    // answer. The caller's ["ret"] is then null and its comparison fails as a plain mismatch, not
    // as a parse exception.
    Json Call(const Json& envelope, const std::string& device) {
        auto answer = Post("/user", envelope.dump(), device);
        if (!answer || answer->status != 200) return Json{{"http", answer ? answer->status : 0}};
        return Json::parse(answer->body);
    }

    // The key encrypts open id and device joined without a separator. `session` is filled only on
    // ret 200, so a refused login leaves the caller's struct as it was.
    Json DeviceLogin(const std::string& device, const std::string& openId,
                     Session* session = nullptr) {
        Json answer = Call({{"Cmd", "loginGameCenter"},
                            {"Data",
                             {{"openId", openId},
                              {"device", device},
                              {"key", UrlSafe(UtilCrypt::EncodeAES(openId + device))}}}},
                           device);
        if (session && answer["ret"] == 200)
            *session = {device, openId, answer["session"].get<std::string>(),
                        answer["uid"].get<int64_t>()};
        return answer;
    }
    // The device name serves as open id too, so the same name reaches the same account. EXPECT
    // does not stop the test: after a failed login it goes on with uid 0.
    Session Login(const std::string& device) {
        Session s;
        EXPECT_EQ(DeviceLogin(device, device, &s)["ret"], 200);
        return s;
    }
    // The encrypted key carries device, open id and session, so callers pass only the command's
    // own members. `data` is a copy because the key is added to it.
    Json Message(const Session& s, const std::string& cmd, Json data) {
        data["key"] = UrlSafe(UtilCrypt::EncodeAES(
            Json{{"device", s.device}, {"openId", s.openId}, {"session", s.session}}.dump()));
        return Call({{"Cmd", cmd}, {"Data", data}}, s.device);
    }
    int32_t Candy(int64_t uid) { return service->Store().ItemCount(uid, kCandy); }
    // Writes to the store directly, so a test can set a balance close to a limit; a negative count
    // takes candy away.
    void GiveCandy(int64_t uid, int32_t count) {
        std::vector<StoredItem> changed;
        ASSERT_EQ(service->Store().ApplyItems(uid, {{kCandy, count, 0}}, changed),
                  ItemChange::Applied);
    }

    std::unique_ptr<DevServer> server;
    std::shared_ptr<GameCenterService> service;
    int port = -1;
};

TEST_F(GameCenterServiceTest, ADeviceAccountAnswersOnlyToItsOwnDevice) {
    const Session owner = Login("device-a");
    // 100 candy less 30 for the potion leaves 70, which the refused login below must not change.
    ASSERT_EQ(Message(owner, "buyItemFormShop", {{"purchaseID", "101"}})["ret"], 200);
    EXPECT_EQ(Candy(owner.uid), 70);

    // Another device that knows the open id is refused, and no session is made for it.
    Json stolen = DeviceLogin("device-b", "device-a");
    EXPECT_EQ(stolen["ret"], 10011);  // StatusUserAlrealyBind
    EXPECT_FALSE(stolen.contains("session"));
    EXPECT_EQ(Candy(owner.uid), 70);

    // The owner still logs in to the same account, and its session still works.
    Session again;
    EXPECT_EQ(DeviceLogin("device-a", "device-a", &again)["ret"], 200);
    EXPECT_EQ(again.uid, owner.uid);
    EXPECT_EQ(Message(again, "checkSession", Json::object())["ret"], 200);
}

TEST_F(GameCenterServiceTest, AnAccountWithoutADeviceIsBoundByItsNextLogin) {
    // An account recorded before devices were bound.
    const int64_t uid = service->Store().FindOrCreateAccount("device:legacy", {{kCandy, 5, 0}});
    Session first;
    EXPECT_EQ(DeviceLogin("device-x", "legacy", &first)["ret"], 200);
    EXPECT_EQ(first.uid, uid);
    EXPECT_EQ(DeviceLogin("device-y", "legacy")["ret"], 10011);
}

TEST_F(GameCenterServiceTest, SdkAccountsFollowTheSdkFromDeviceToDevice) {
    // The signature is made over entity.dump(), and the envelope's own dump() writes the nested
    // object as the same compact text, so the two match. The rounds differ only in the device, and
    // both must succeed.
    const Json entity = {{"openId", "sdk-user"}, {"time", "1700000000"}};
    for (const std::string device : {"device-a", "device-b"}) {
        Json answer =
            Call({{"Cmd", "loginSDK"},
                  {"Data",
                   {{"entity", entity},
                    {"sign", GameCenterService::SignLoginEntity(entity.dump(), kSdkKey)},
                    {"device", device},
                    {"key", UrlSafe(UtilCrypt::EncodeAES(Json{{"device", device}}.dump()))}}}},
                 device);
        EXPECT_EQ(answer["ret"], 200) << device;
    }
}

// The SDK signs the entity's exact text: the same members written another way, or a second
// entity beside the signed one, are refused.
TEST_F(GameCenterServiceTest, TheSdkSignatureCoversTheEntitysExactText) {
    // 1.50 and the escaped letter would not survive parsing and dumping, which writes 1.5 and the
    // letter itself. A signature check over re-written text would therefore fail the first login
    // below.
    const std::string entity = R"({"openId":"sdk-user","ratio":1.50,"name":"caf\u00e9"})";
    const std::string sign = GameCenterService::SignLoginEntity(entity, kSdkKey);
    const std::string key = UrlSafe(UtilCrypt::EncodeAES(Json{{"device", "device-a"}}.dump()));
    // Joins the envelope by hand, since building it as Json would rewrite the entity's text and
    // could not hold the member twice.
    auto login = [&](const std::string& data) {
        auto answer = Post("/user", R"({"Cmd":"loginSDK","Data":{)" + data +
                                        R"(,"device":"device-a","key":")" + key + R"(","sign":")" +
                                        sign + "\"}}");
        return answer ? Json::parse(answer->body)["ret"] : Json();
    };
    EXPECT_EQ(login(R"("entity":)" + entity), 200);
    EXPECT_EQ(login(R"("entity": )" + entity + " "),
              200);  // blanks around the value are no part of it
    EXPECT_EQ(login(R"("entity":{"openId":"sdk-user","ratio":1.5,"name":"café"})"), 10000);
    EXPECT_EQ(login(R"("entity":)" + entity + R"(,"entity":{"openId":"someone-else"})"), 10000);
}

TEST_F(GameCenterServiceTest, MalformedRewardCodeRowsAreRefusedWhenTheStoreOpens) {
    // The service is let go before the file is edited, so the rows are first met when Open()
    // mounts a new one.
    server.reset();
    service.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((TempDir() / "gamecenter.sqlite3").c_str(), &db), SQLITE_OK);
    // Each bad row breaks one rule: TEXT has a string as id, OBJECT is no list, SHORT lacks the
    // expiry, NEGATIVE counts below zero, HUGE exceeds the int32_t maximum of 2147483647, BROKEN
    // is cut-off JSON and FRACTION has a count of 2.5.
    ASSERT_EQ(
        sqlite3_exec(
            db,
            "INSERT INTO reward_codes VALUES"
            "('GOOD', '[[1,50,0]]'), ('TEXT', '[[\"1\",50,0]]'), ('OBJECT', '{\"id\":1}'),"
            "('SHORT', '[[1,50]]'), ('NEGATIVE', '[[1,-5,0]]'), ('HUGE', '[[1,3000000000,0]]'),"
            "('BROKEN', '[[1,'), ('FRACTION', '[[1,2.5,0]]');",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    Open();
    const Session s = Login("device-a");
    for (const char* code : {"TEXT", "OBJECT", "SHORT", "NEGATIVE", "HUGE", "BROKEN", "FRACTION"}) {
        EXPECT_TRUE(log.Contains(
            engine::LogLevel::Error,
            std::string("game center store: reward code \"") + code +
                "\" refused: its goods are not a list of [item id, count, expiry] numbers"))
            << code;
        EXPECT_EQ(Message(s, "getRewardCode", {{"code", code}})["ret"], 20001)
            << code;  // as unknown
    }
    // The good row must load without an error beside the bad ones, and its 50 candy bring the
    // starting 100 to 150.
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error, "game center store: reward code \"GOOD\""),
              0u);
    EXPECT_EQ(Message(s, "getRewardCode", {{"code", "GOOD"}})["ret"], 200);
    EXPECT_EQ(Candy(s.uid), 150);
}

TEST_F(GameCenterServiceTest, PurchaseAmountsAreWholeNumbersAsNumbersOrText) {
    const Session s = Login("device-a");
    // The successful purchases below take 12 potions, 360 of the 10100 candy held, so none of them
    // can fail for lack of candy.
    GiveCandy(s.uid, 10000);
    struct Case {
        Json amount;  // null: no amount member
        int ret;
        int32_t potions;  // bought
    };
    // A missing or empty amount buys one. 2.0 is refused although its value is whole, because it
    // is sent with a decimal point; 0, -1 and 1001 get the same 10000 as amounts of the wrong
    // type.
    const Case cases[] = {
        {nullptr, 200, 1},
        {"", 200, 1},
        {"2", 200, 2},
        {3, 200, 3},
        {Json(4u), 200, 4},
        {0, 10000, 0},
        {-1, 10000, 0},
        {1001, 10000, 0},
        {2.0, 10000, 0},
        {"2.5", 10000, 0},
        {true, 10000, 0},
        {"x", 10000, 0},
        {Json::array({2}), 10000, 0},
    };
    for (const Case& c : cases) {
        const int32_t before = service->Store().ItemCount(s.uid, kPotion);
        Json data = {{"purchaseID", "101"}};
        if (!c.amount.is_null()) data["amount"] = c.amount;
        EXPECT_EQ(Message(s, "buyItemFormShop", data)["ret"], c.ret) << c.amount.dump();
        EXPECT_EQ(service->Store().ItemCount(s.uid, kPotion) - before, c.potions)
            << c.amount.dump();
    }
    EXPECT_EQ(Message(s, "buyItemFormShop", {{"purchaseID", 101}})["ret"],
              200);  // the entry as a number too
}

TEST_F(GameCenterServiceTest, AGrantThatWouldOverflowKeepsTheOrderPaidForALaterCheck) {
    const Session s = Login("device-a");
    GiveCandy(s.uid, INT32_MAX - 100 - 10);  // 10 below the largest count
    const std::string order = service->Store().AddPaidOrder(s.uid, 1);  // 60 candy

    // 60 candy on top of INT32_MAX - 10 would pass the maximum by 50, so nothing is added and the
    // order must stay Paid. Marked Granted, it would cost the buyer goods already paid for.
    EXPECT_EQ(Message(s, "checkOrdId", {{"ordId", order}})["ret"], 10003);  // ProtoStatusOrdidWait
    int64_t owner = 0;
    int32_t shopId = 0;
    EXPECT_EQ(service->Store().GetOrder(order, owner, shopId), OrderState::Paid);
    EXPECT_EQ(Candy(s.uid), INT32_MAX - 10);

    GiveCandy(s.uid, -100);  // spent
    Json granted = Message(s, "checkOrdId", {{"ordId", order}});
    EXPECT_EQ(granted["ret"], 200);
    // INT32_MAX - 10 - 100 + 60 makes INT32_MAX - 50: num reports the new total, not the 60 added.
    EXPECT_EQ(granted["gameitems"][0]["num"], INT32_MAX - 50);
    EXPECT_EQ(service->Store().GetOrder(order, owner, shopId), OrderState::Granted);
}

TEST_F(GameCenterServiceTest, ARewardThatWouldOverflowStaysUnclaimed) {
    service->Store().AddRewardCode("GIFT", {{kCandy, 50, 0}});
    const Session s = Login("device-a");
    GiveCandy(s.uid, INT32_MAX - 100 - 10);
    // INT32_MAX - 10 plus 50 is 40 too many. The refusal must not use the code up: once 100 candy
    // are gone, the same code brings the count to INT32_MAX - 110 + 50.
    EXPECT_EQ(Message(s, "getRewardCode", {{"code", "GIFT"}})["ret"],
              10017);  // ErrorCodeRewardCodeErr
    GiveCandy(s.uid, -100);
    EXPECT_EQ(Message(s, "getRewardCode", {{"code", "GIFT"}})["ret"], 200);
    EXPECT_EQ(Candy(s.uid), INT32_MAX - 60);
}

TEST_F(GameCenterServiceTest, AReplayedPaymentTransactionGrantsOnce) {
    const Session s = Login("device-a");
    // Signs the three members before `sign` joins them, so the signature does not cover itself. No
    // answer gives null.
    auto pay = [&](int shopId, const std::string& transaction) {
        // The signature covers "uid=N&shopId=N&transaction=T".
        const Json paid = {{"uid", s.uid}, {"shopId", shopId}, {"transaction", transaction}};
        Json body = paid;
        body["sign"] = GameCenterService::SignEntity(paid, kSdkKey);
        auto answer = Post("/sdk/pay", body.dump());
        return answer ? Json::parse(answer->body) : Json();
    };
    Json first = pay(1, "T-1");
    // The transaction text identifies the payment, so a repeat must return the first order instead
    // of opening a second.
    Json replay = pay(1, "T-1");
    ASSERT_EQ(first["ret"], 200);
    EXPECT_EQ(replay["order_id"], first["order_id"]);
    EXPECT_EQ(pay(101, "T-1")["ret"], 10000);  // the same transaction for something else
    EXPECT_NE(pay(1, "T-2")["order_id"], first["order_id"]);

    const std::string order = first["order_id"];
    // Both checks answer 200, but the goods are added once: 100 + 60 = 160. The T-2 order is never
    // checked, so its candy is not in the balance.
    EXPECT_EQ(Message(s, "checkOrdId", {{"ordId", order}})["ret"], 200);
    EXPECT_EQ(Message(s, "checkOrdId", {{"ordId", order}})["ret"], 200);
    EXPECT_EQ(Candy(s.uid), 160);
}

TEST_F(GameCenterServiceTest, OversizedAndDeeplyNestedEnvelopesAreRefused) {
    const Session s = Login("device-a");
    // Over the route's limit: refused from the header alone, whatever the body would be.
    RawClient huge(port);
    // Announces 10 MiB but sends four bytes of body; a server waiting for the rest would miss the
    // 1 s allowed below.
    huge.Send(
        "POST /user HTTP/1.1\r\nHost: t\r\nCookie: device=device-a\r\nContent-Length: "
        "10485760\r\n\r\n[[[[");
    auto refused = huge.ReadAnswer(1s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(refused->body, "request body larger than 65536 bytes\n");

    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // 30000 brackets each way make 60000 bytes, under the 65536 limit, so the body is taken in and
    // refused for its nesting with ret 10000, not with status 413.
    EXPECT_EQ(Post("/user", nested(30000))->body, R"({"ret":10000})");
    EXPECT_EQ(Post("/sdk/pay", nested(30000))->body, R"({"ret":10000})");
    // Deep inside an otherwise good call.
    const std::string key = UrlSafe(UtilCrypt::EncodeAES(
        Json{{"device", s.device}, {"openId", s.openId}, {"session", s.session}}.dump()));
    const auto call = [&](int depth) {
        return R"({"Cmd":"checkSession","Data":{"key":")" + key + R"(","x":)" + nested(depth) +
               "}}";
    };
    // The envelope and Data are two levels themselves: 30 more make 32, which passes, and 31 make
    // 33, which is refused.
    EXPECT_EQ(Json::parse(Post("/user", call(30))->body)["ret"], 200);
    EXPECT_EQ(Post("/user", call(31))->body, R"({"ret":10000})");
    EXPECT_EQ(Message(s, "checkSession", Json::object())["ret"], 200);  // still serving
}

}  // namespace
}  // namespace dh::devserver
