// The admin page over real HTTP on loopback, on a real game-center database: what it lists,
// paging through 10,000 accounts, and the actions with their token and CSRF checks.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "devserver/DevServer.h"
#include "devserver/admin/AdminAccess.h"
#include "devserver/admin/AdminPage.h"
#include "devserver/cardmode/CardModeServer.h"
#include "devserver/crash/CrashReportStore.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "devserver/tests/RawClient.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::devserver {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::RawClient;

constexpr const char* kToken = "qa-token-7f3e";

// Each test calls Start first, which mounts the game center, the card mode and the admin page on
// one server. After that a test changes state directly through the stores or over HTTP, and checks
// the result from the other side.
class AdminPageTest : public ::testing::Test {
  protected:
    void Start(const std::string& token) {
        GameCenterOptions options;
        options.database = temp.Path() / "gamecenter.sqlite3";
        options.cipherKey = "AdminTestKey0001";
        // No shop offer is ever found, so the tests create paid orders directly in the store.
        options.findOffer = [](int32_t) { return std::optional<ShopOffer>(); };
        std::string error;
        service = MountGameCenter(server.Routes(), options, error);
        ASSERT_TRUE(service) << error;
        CardModeOptions cardOptions;
        cardOptions.messageIds = test::SourceDir() / "demo/CardMode/message_ids.csv";
        // The card mode shares the game center's database file and borrows its account store by
        // raw pointer, so the service has to outlive it.
        cardOptions.database = options.database;
        cardOptions.accounts = &service->Store();
        cardMode = devserver::MountCardMode(server.Routes(), cardOptions, error);
        ASSERT_TRUE(cardMode) << error;
        MountAdminPage(server.Routes(),
                       {service, {{1, 100, 0}}, cardMode, &crashes, temp.Path() / "served", token});
        // Port 0 lets the system choose a free port, so parallel test runs do not collide; the
        // requests use the port returned here.
        port = server.Start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
    }

    // The answer to one request with the given extra header lines ("Name: value\r\n").
    test::RawAnswer Send(const std::string& method, const std::string& path,
                         const std::string& headers, const std::string& body = "") {
        // Each request has its own connection and asks for it to be closed, so no state carries
        // over between requests except what the server keeps.
        RawClient client(port);
        client.Send(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                    "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
        auto answer = client.ReadAnswer(5s);
        EXPECT_TRUE(answer) << method << " " << path;
        // Without an answer the test is already marked as failed; an empty answer lets it go on
        // without reading an empty optional.
        return answer.value_or(test::RawAnswer{});
    }
    json Get(const std::string& path) {
        const auto answer = Send("GET", path, std::string("X-Admin-Token: ") + kToken + "\r\n");
        EXPECT_EQ(answer.status, 200) << path << ": " << answer.body;
        return json::parse(answer.body, nullptr, false);
    }
    // The CSRF token is handed out with the overview, so reading it already takes a valid admin
    // token.
    std::string Csrf() { return Get("/admin/api/overview")["csrf"]; }
    test::RawAnswer Act(const std::string& action, const json& body, const std::string& extra) {
        return Send("POST", "/admin/api/" + action, extra + "Content-Type: application/json\r\n",
                    body.dump());
    }
    // Both headers an action needs. Each call makes a GET request of its own to fetch the CSRF
    // token.
    std::string Authorised() {
        return std::string("X-Admin-Token: ") + kToken + "\r\nX-CSRF-Token: " + Csrf() + "\r\n";
    }
    // Creates the account with 100 of item 1, the stock the tests count from, and opens a session
    // so that the device shows in the list.
    int64_t DeviceAccount(const std::string& device) {
        int64_t uid = 0;
        service->Store().ClaimDeviceAccount("device:" + device, device, {{1, 100, 0}}, uid);
        service->Store().NewSession(uid, device);
        return uid;
    }

    // Members are destroyed in reverse order, so the folder goes last, after the objects that keep
    // files in it. The crash store needs the folder's path when it is built, and the page on the
    // server holds a pointer to that store, so it has to come before the server.
    test::TempFolder temp;
    CrashReportStore crashes{temp.Path() / "crashes"};
    DevServer server;
    std::shared_ptr<GameCenterService> service;
    std::shared_ptr<CardModeServer> cardMode;
    int port = -1;
};

TEST_F(AdminPageTest, ListsTheAccountsWithTheirDeviceSessionAndItems) {
    Start(kToken);
    const int64_t uid = DeviceAccount("phone-1");
    std::vector<StoredItem> changed;
    ASSERT_EQ(service->Store().ApplyItems(uid, {{1001, 2, 0}}, changed), ItemChange::Applied);
    const int64_t other = DeviceAccount("phone-9");
    ASSERT_EQ(service->Store().ApplyItems(other, {{1002, 7, 0}}, changed), ItemChange::Applied);
    const json accounts = Get("/admin/api/accounts");
    ASSERT_EQ(accounts["total"], 2);
    // The granted item comes on top of the 100 of item 1 each account starts with. Two accounts
    // with different items show that a row does not pick up its neighbour's.
    EXPECT_EQ(accounts["rows"][1]["items"],
              json::parse(R"([{"id":1,"num":100,"date":0},{"id":1002,"num":7,"date":0}])"));
    const json& row = accounts["rows"][0];
    EXPECT_EQ(row["uid"], uid);
    EXPECT_EQ(row["openId"], "device:phone-1");
    EXPECT_EQ(row["device"], "phone-1");
    EXPECT_EQ(row["session"], true);
    EXPECT_EQ(row["items"],
              json::parse(R"([{"id":1,"num":100,"date":0},{"id":1001,"num":2,"date":0}])"));

    const std::string order = service->Store().AddPaidOrder(uid, 1);
    const json orders = Get("/admin/api/orders");
    ASSERT_EQ(orders["total"], 1);
    EXPECT_EQ(orders["rows"][0]["orderId"], order);
    EXPECT_EQ(orders["rows"][0]["state"], "paid");
}

// Keyset pages: every account once, in uid order, however many there are.
TEST_F(AdminPageTest, PagesThroughTenThousandAccounts) {
    Start(kToken);
    sqlite3* db = nullptr;
    // A second connection to the database the running service uses; going through the API would
    // take 10,000 calls. One transaction holds all the inserts, so SQLite commits once and not per
    // row.
    ASSERT_EQ(sqlite3_open((temp.Path() / "gamecenter.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                 "INSERT INTO accounts(open_id, created) SELECT 'acct' || i, 0 FROM n",
                 nullptr, nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    std::set<int64_t> seen;
    int64_t after = 0, previous = 0;
    int pages = 0;
    // Starts as 0 only because it must not be null: the server ends the paging with a null "next",
    // and until then "next" is the "after" of the following request.
    for (json next = 0; !next.is_null(); ++pages) {
        const json page = Get("/admin/api/accounts?limit=200&after=" + std::to_string(after));
        ASSERT_EQ(page["total"], 10000);
        for (const json& row : page["rows"]) {
            // Strictly rising uids across page borders rule out a row that is repeated or out of
            // order; the set's size at the end rules out one that is missing.
            EXPECT_GT(row["uid"].get<int64_t>(), previous);
            previous = row["uid"];
            seen.insert(previous);
        }
        next = page["next"];
        if (!next.is_null()) after = next;
        // 10,000 rows at 200 a page make 50 pages; the bound stops the test if the cursor ever
        // fails to advance.
        ASSERT_LT(pages, 60);
    }
    EXPECT_EQ(seen.size(), 10000u);
    // A limit above the maximum is cut down to it and not refused.
    EXPECT_EQ(Get("/admin/api/accounts?limit=100000")["rows"].size(), size_t(AdminPage::kMaxPage));
}

TEST_F(AdminPageTest, GrantResetAndExpireChangeTheAccount) {
    Start(kToken);
    const int64_t uid = DeviceAccount("phone-2");
    auto answer = Act("grant", {{"uid", uid}, {"item", 1001}, {"count", 5}}, Authorised());
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(service->Store().ItemCount(uid, 1001), 5);

    // The account holds 5, so taking 6 would leave -1: the grant is refused as a conflict and the
    // count stays at 5.
    answer = Act("grant", {{"uid", uid}, {"item", 1001}, {"count", -6}}, Authorised());
    EXPECT_EQ(answer.status, 409) << answer.body;
    EXPECT_EQ(service->Store().ItemCount(uid, 1001), 5);

    answer = Act("reset", {{"uid", uid}}, Authorised());
    ASSERT_EQ(answer.status, 200) << answer.body;
    // A reset drops the granted item, puts item 1 back to its starting 100 and ends the session,
    // but the account still shows its device.
    EXPECT_EQ(service->Store().ItemCount(uid, 1001), 0);
    EXPECT_EQ(service->Store().ItemCount(uid, 1), 100);
    EXPECT_EQ(Get("/admin/api/accounts")["rows"][0]["session"], false);
    EXPECT_EQ(Get("/admin/api/accounts")["rows"][0]["device"], "phone-2");

    // The reset ended the old session, so there has to be a new one to expire. The second call
    // finds none left and answers 404.
    service->Store().NewSession(uid, "phone-2");
    EXPECT_EQ(Act("expire", {{"uid", uid}}, Authorised()).status, 200);
    EXPECT_EQ(Act("expire", {{"uid", uid}}, Authorised()).status, 404);
    EXPECT_EQ(Act("grant", {{"uid", uid + 99}, {"item", 1}, {"count", 1}}, Authorised()).status,
              404);
    // The item is a string and the count is absent, so the body is malformed (400); an unknown
    // account, as above, is 404.
    EXPECT_EQ(Act("grant", {{"uid", uid}, {"item", "1"}}, Authorised()).status, 400);
}

// A reset account starts the card mode afresh too, also in the copy a connection playing it
// holds; other accounts keep theirs.
TEST_F(AdminPageTest, ResetClearsTheAccountsCardModeProgress) {
    Start(kToken);
    const int64_t uid = DeviceAccount("phone-5");
    const int64_t other = DeviceAccount("phone-6");
    for (const int64_t id : {uid, other}) {
        CardAccount& account = cardMode->Runs().Account(id);
        // The stars put both accounts in the ranking and the started run puts them in the run
        // list, so the reset has something to clear in each.
        account.passStars[1] = 3;
        ASSERT_EQ(account.StartRun(7), CardResult::Success);
        ASSERT_TRUE(cardMode->Runs().Save(id, "device:phone"));
    }
    ASSERT_EQ(Get("/admin/api/cardmode")["total"], 2);
    // Taken before the reset and read after it, as a connected player's handler would see the
    // account: the reset has to change this object itself, not only the stored row.
    const CardAccount& held = cardMode->Runs().Account(uid);

    ASSERT_EQ(Act("reset", {{"uid", uid}}, Authorised()).status, 200);
    const json runs = Get("/admin/api/cardmode");
    ASSERT_EQ(runs["total"], 1);
    EXPECT_EQ(runs["rows"][0]["uid"], other);
    EXPECT_EQ(runs["ranking"].size(), 1u);
    EXPECT_EQ(held.stage, RunStage::Idle);
    EXPECT_EQ(held.StarTotal(), 0);
    EXPECT_EQ(cardMode->Runs().Account(other).stage, RunStage::Playing);
}

// A number beyond 64 bits, or a fraction, is no whole number of the action: nothing changes.
TEST_F(AdminPageTest, ActionNumbersOutsideTheirRangeAreRefused) {
    Start(kToken);
    const int64_t uid = DeviceAccount("phone-4");
    // Written as raw text to keep the spelling of the numbers. 18446744073709551615 is 2^64 - 1,
    // which fits an unsigned 64-bit integer but no signed one; 1e3 equals 1000 but is parsed as
    // floating point, so it is refused too.
    const std::string bodies[] = {
        R"({"uid":UID,"item":1,"count":18446744073709551615})",
        R"({"uid":UID,"item":18446744073709551615,"count":1})",
        R"({"uid":UID,"item":1,"count":2.5})",
        R"({"uid":UID,"item":1,"count":1e3})",
    };
    for (std::string body : bodies) {
        // The search is case-sensitive, so it finds the placeholder UID and not the key "uid"
        // before it.
        body.replace(body.find("UID"), 3, std::to_string(uid));
        EXPECT_EQ(Send("POST", "/admin/api/grant",
                       Authorised() + "Content-Type: application/json\r\n", body)
                      .status,
                  400)
            << body;
    }
    EXPECT_EQ(Send("POST", "/admin/api/reset", Authorised() + "Content-Type: application/json\r\n",
                   R"({"uid":18446744073709551615})")
                  .status,
              400);
    EXPECT_EQ(service->Store().ItemCount(uid, 1), 100);
}

TEST_F(AdminPageTest, ActionsWithoutTheTokenOrTheCsrfTokenAreRefused) {
    Start(kToken);
    const int64_t uid = DeviceAccount("phone-3");
    const std::string token = std::string("X-Admin-Token: ") + kToken + "\r\n";
    const std::string csrf = "X-CSRF-Token: " + Csrf() + "\r\n";
    const json grant = {{"uid", uid}, {"item", 1001}, {"count", 5}};
    // A missing or wrong admin token gives 401; with a valid one, a bad CSRF token or a foreign
    // Origin gives 403. The wrong admin token differs from the right one only in its last
    // character.
    const struct {
        const char* what;
        std::string headers;
        int status;
    } cases[] = {
        {"no token", csrf, 401},
        {"wrong token", "X-Admin-Token: qa-token-7f3f\r\n" + csrf, 401},
        {"no CSRF token", token, 403},
        {"wrong CSRF token", token + "X-CSRF-Token: 0123\r\n", 403},
        {"another origin", token + csrf + "Origin: http://evil.example\r\n", 403},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Act("grant", grant, c.headers).status, c.status) << c.what;
    EXPECT_EQ(Send("GET", "/admin/api/accounts", "").status, 401);
    // Both tokens are right here, but without a JSON Content-Type the action is refused with 415.
    EXPECT_EQ(Send("POST", "/admin/api/grant", token + csrf, grant.dump()).status, 415);
    // None of the refused grants may have reached the store.
    EXPECT_EQ(service->Store().ItemCount(uid, 1001), 0);
    EXPECT_EQ(Send("GET", "/admin", "").status, 200);  // the page itself holds no data
}

// With an empty token setting, reads from loopback work without any header, the overview tells the
// page that actions are off, and an action itself is refused with 403.
TEST_F(AdminPageTest, WithoutATokenTheDataIsReadOnly) {
    Start("");
    const int64_t uid = DeviceAccount("phone-4");
    const auto list = Send("GET", "/admin/api/accounts", "");
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(
        Send("GET", "/admin/api/overview", "").body.find("\"actions\":false") != std::string::npos,
        true);
    EXPECT_EQ(Act("reset", {{"uid", uid}}, "").status, 403);
}

TEST_F(AdminPageTest, ThePageAndItsFilesComeFromTheServerWithAStrictPolicy) {
    Start(kToken);
    for (const char* path : {"/admin", "/admin/admin.css", "/admin/admin.js"}) {
        const auto answer = Send("GET", path, "");
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_NE(answer.Header("Content-Security-Policy").find("default-src 'self'"),
                  std::string::npos)
            << path;
        // An absolute URL in these bodies would point to a source that default-src 'self' does not
        // admit.
        EXPECT_EQ(answer.body.find("http://"), std::string::npos) << path;
        EXPECT_EQ(answer.body.find("https://"), std::string::npos) << path;
    }
}

// A bundle that is not what its catalog promises shows as differing; names that leave the
// folder are never looked up.
TEST_F(AdminPageTest, ServedContentComparesEveryBundleWithItsCatalog) {
    const auto android = temp.Path() / "served" / "Android";
    std::filesystem::create_directories(android);
    std::ofstream(android / "VersionInfo.json") << R"({"version":"1.2.3","luaBundleName":"lua"})";
    std::ofstream(android / "a.bundle") << "abc";
    // Same length as a.bundle but one letter different, so the size agrees with the catalog and
    // only the digest can tell them apart.
    std::ofstream(android / "b.bundle") << "abd";
    // The line break must not show up in the reported hash.
    std::ofstream(android / "catalog_main.hash") << "feed\n";
    // The SHA-256 of the three bytes "abc", which a.bundle holds.
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    std::ofstream(android / "catalog_main.json")
        << json{{"catalogId", "main"},
                {"bundles",
                 {{{"name", "a.bundle"}, {"size", 3}, {"sha256", abc}},
                  {{"name", "b.bundle"}, {"size", 3}, {"sha256", abc}},
                  {{"name", "../gamecenter.sqlite3"}, {"size", 1}, {"sha256", abc}}}}};
    Start(kToken);
    const json content = Get("/admin/api/content");
    EXPECT_EQ(content["versions"][0]["version"], "1.2.3");
    const json& catalog = content["catalogs"][0];
    EXPECT_EQ(catalog["path"], "Android/catalog_main.json");
    EXPECT_EQ(catalog["hash"], "feed");
    EXPECT_EQ(catalog["signed"], false);
    EXPECT_EQ(catalog["bundles"][0]["matches"], true);
    EXPECT_EQ(catalog["bundles"][0]["servedSha256"], abc);
    EXPECT_EQ(catalog["bundles"][1]["matches"], false);
    EXPECT_EQ(catalog["bundles"][2]["servedSize"], nullptr);
}

// The checks themselves, on requests from addresses a loopback test cannot connect from.
TEST(AdminAccessTest, LoopbackOnlyWithoutATokenAndAnyClientWithIt) {
    // A status of 0 means the request is let through. Without a token both the client address and
    // the Host header have to be loopback, in IPv4, IPv6 or IPv4-mapped form; with one, only the
    // token counts, so the LAN client passes and the local client without it gets 401.
    const struct {
        const char* token;
        const char* address;
        const char* host;
        const char* sent;
        int status;
    } cases[] = {
        {"", "127.0.0.1", "127.0.0.1:8080", "", 0},
        {"", "::1", "[::1]:8080", "", 0},
        {"", "::ffff:127.0.0.1", "localhost:8080", "", 0},
        {"", "192.168.1.20", "192.168.1.5:8080", "", 403},
        {"", "127.0.0.1", "rebound.example:8080", "", 403},  // a name rebound to loopback
        {"t0k", "192.168.1.20", "192.168.1.5:8080", "t0k", 0},
        {"t0k", "127.0.0.1", "127.0.0.1:8080", "", 401},
        {"t0k", "127.0.0.1", "127.0.0.1:8080", "t0", 401},
        {"t0k", "127.0.0.1", "127.0.0.1:8080", "t0kk", 401},
    };
    for (const auto& c : cases) {
        Request request;
        request.remoteAddress = c.address;
        request.headers = {{"Host", c.host}};
        // An empty entry means that the header is absent, not that it is sent empty.
        if (*c.sent) request.headers.push_back({"X-Admin-Token", c.sent});
        std::string why;
        EXPECT_EQ(AdminAccess(c.token).CheckRead(request, why), c.status)
            << c.token << " " << c.address << " " << c.host << " " << c.sent;
    }
}

// The pair of unequal length matters: a comparison that stopped at the shorter value would accept
// "abc" for "abcd".
TEST(AdminAccessTest, SameSecretComparesWholeValues) {
    EXPECT_TRUE(AdminAccess::SameSecret("abc", "abc"));
    EXPECT_FALSE(AdminAccess::SameSecret("abc", "abd"));
    EXPECT_FALSE(AdminAccess::SameSecret("abc", "abcd"));
    EXPECT_FALSE(AdminAccess::SameSecret("", "a"));
}

}  // namespace
}  // namespace dh::devserver
