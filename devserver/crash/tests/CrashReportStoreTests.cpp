// The dev server's crash-report endpoint over real HTTP on loopback: stored reports, the
// listing, one report by id, and what it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "devserver/DevServer.h"
#include "devserver/crash/CrashReportStore.h"
#include "devserver/tests/RawClient.h"
#include "engine/testsupport/EngineFixture.h"

using dh::devserver::CrashReportStore;
using dh::devserver::DevServer;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The cause is a nested object, so the tests can see that the listing carries it whole and not as
// text.
const json kReport = {{"format", "deckhand-crash-report/1"},
                      {"userId", "user-1"},
                      {"time", "2026-12-24T15:00:00Z"},
                      {"cause", {{"kind", "signal"}, {"signal", "SIGSEGV"}, {"number", 11}}}};

// Each test gets its own temporary folder and starts the server itself, which lets one test start
// it twice on the same reports.
class CrashReportStoreTest : public ::testing::Test {
  protected:
    void StartServer() {
        // The reports lie in a subfolder of the folder that is also served statically, so the
        // tests cover both kinds of route side by side.
        store = std::make_unique<CrashReportStore>(folder.Path() / "reports");
        server = std::make_unique<DevServer>();
        store->Mount(server->Routes(), "/crash/");
        server->ServeFolder("/", folder.Path());  // after the store: a static folder on "/" too
        // Port 0 lets the system pick a free port, and Start returns the one chosen.
        port = server->Start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
    }

    dh::test::RawAnswer Request(const std::string& method, const std::string& target,
                                const std::string& body = "") {
        // Each request opens its own connection and sends raw text, so the target reaches the
        // server exactly as written, with escapes such as %2F intact.
        dh::test::RawClient client(port);
        client.Send(method + " " + target +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        auto answer = client.ReadAnswer(std::chrono::seconds(5));
        // Without an answer in five seconds the caller gets a default RawAnswer, so its checks run
        // on that instead of dereferencing an empty result.
        return answer ? *answer : dh::test::RawAnswer{};
    }
    json Listing() {
        const auto answer = Request("GET", "/crash/");
        EXPECT_EQ(answer.status, 200);
        return json::parse(answer.body, nullptr, false);
    }

    // Members are destroyed from the bottom up: the server goes before the store its routes point
    // to, and the folder goes last.
    dh::test::TempFolder folder;
    std::unique_ptr<CrashReportStore> store;
    std::unique_ptr<DevServer> server;
    int port = -1;
};

TEST_F(CrashReportStoreTest, StoresAReportListsItAndAnswersItById) {
    StartServer();
    const auto posted = Request("POST", "/crash/?appId=deckhand-demo", kReport.dump());
    ASSERT_EQ(posted.status, 201) << posted.body;
    const std::string id = json::parse(posted.body).at("id");

    const json list = Listing();
    ASSERT_EQ(list.size(), 1u) << list;
    EXPECT_EQ(list[0]["id"], id);
    EXPECT_EQ(list[0]["appId"], "deckhand-demo");
    EXPECT_EQ(list[0]["userId"], "user-1");
    EXPECT_EQ(list[0]["time"], "2026-12-24T15:00:00Z");
    EXPECT_EQ(list[0]["cause"]["signal"], "SIGSEGV");
    EXPECT_FALSE(list[0]["receivedAt"].get<std::string>().empty());

    const auto one = Request("GET", "/crash/" + id);
    ASSERT_EQ(one.status, 200);
    EXPECT_EQ(json::parse(one.body)["report"], kReport);

    // A server started again on the same folder still lists it, and adds the next one after it.
    server.reset();
    // The old server was dropped first because its routes point to the store that StartServer now
    // replaces.
    StartServer();
    ASSERT_EQ(Request("POST", "/crash/?appId=other", kReport.dump()).status, 201);
    const json again = Listing();
    ASSERT_EQ(again.size(), 2u);
    // Both reports may arrive within one second. Their ids then differ only in the number, 0001
    // and 0002, and the order still holds.
    EXPECT_EQ(again[0]["id"], id);
    EXPECT_EQ(again[1]["appId"], "other");
}

TEST_F(CrashReportStoreTest, RefusesWhatIsNoReportAndStoresNothing) {
    StartServer();
    struct Case {
        const char* name;
        std::string target;
        std::string body;
        int status;
    };
    // The oversized body is one byte past the limit and all spaces. Reaching the parser it would
    // be answered 400, so 413 shows that the limit applies first.
    const Case cases[] = {
        {"no application id", "/crash/", kReport.dump(), 400},
        {"empty application id", "/crash/?appId=", kReport.dump(), 400},
        {"not JSON", "/crash/?appId=a", "{\"format\":", 400},
        {"not an object", "/crash/?appId=a", "[1,2]", 400},
        {"too large", "/crash/?appId=a", std::string(CrashReportStore::kBodyLimit + 1, ' '), 413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request("POST", c.target, c.body).status, c.status);
    }
    // The empty listing shows that none of the refused uploads left a stored report behind.
    EXPECT_EQ(Listing(), json::array());
}

TEST_F(CrashReportStoreTest, ListsAReportWhoseFieldsHaveOtherTypes) {
    StartServer();
    // Reports come from clients, so any JSON object is accepted. The number in userId is listed as
    // an empty text, while cause is passed through unchanged.
    const json odd = {{"userId", 5}, {"time", {1, 2}}, {"cause", "segv"}};
    ASSERT_EQ(Request("POST", "/crash/?appId=a", odd.dump()).status, 201);
    const json list = Listing();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["userId"], "");
    EXPECT_EQ(list[0]["cause"], "segv");
}

TEST_F(CrashReportStoreTest, AnswersOnlyStoredIds) {
    StartServer();
    // The file sits one level above the reports, just where "../secret" with ".json" added would
    // lead. A 404 therefore comes from refusing the id and not from a missing file. "unknown-1" is
    // the opposite case: its characters are allowed, but no such report exists.
    std::ofstream(folder.Path() / "secret.json") << "{}";
    for (const char* target : {"/crash/unknown-1", "/crash/..%2Fsecret", "/crash/%2E%2E/secret"})
        EXPECT_EQ(Request("GET", target).status, 404) << target;
}

TEST(CrashUploadPath, IsThePathOfTheUploadUrl) {
    // The cases cover a path kept as it is, a query dropped and a slash added, a URL with no path
    // that falls back to "/crash/", and a bare "/" that must not fall back.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8080/crash/", "/crash/"},
        {"http://host/reports/crash?x=1", "/reports/crash/"},
        {"https://host:1", "/crash/"},
        {"http://host/", "/"},
    };
    for (const auto& [url, path] : cases)
        EXPECT_EQ(dh::devserver::CrashUploadPath(url), path) << url;
}

}  // namespace
