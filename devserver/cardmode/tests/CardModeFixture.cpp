/*
 * Brings a server up and down around each test and wraps the client's first steps. The account
 * store and the id table are opened once in SetUp, while StartServer and StopServer can be
 * repeated within a test. Each start reuses the same database file, so saved state carries over a
 * restart.
 */
#include "devserver/cardmode/tests/CardModeFixture.h"

namespace dh::devserver::test {

void CardModeFixture::SetUp() {
    std::string error;
    ASSERT_TRUE(accounts.Open(TempDir() / "gamecenter.sqlite3", error)) << error;
    ASSERT_TRUE(ids.Load(dh::test::SourceDir() / "demo/CardMode/message_ids.csv", error)) << error;
    StartServer();
}

void CardModeFixture::TearDown() {
    StopServer();
}

void CardModeFixture::StartServer() {
    CardModeOptions options;
    options.messageIds = dh::test::SourceDir() / "demo/CardMode/message_ids.csv";
    options.database = TempDir() / "gamecenter.sqlite3";
    options.accounts = &accounts;
    options.seed = kSeed;
    // The clock is read on every call, so a test can move time while the server runs.
    options.clockMs = [this] { return nowMs.load(); };
    options.frameLimit = 4096;
    options.dropAfterFrames = dropAfterFrames;
    server = std::make_unique<DevServer>();
    std::string error;
    cardMode = MountCardMode(server->Routes(), options, error);
    ASSERT_TRUE(cardMode) << error;
    // Port 0 lets the system pick a free port, which Connect then uses.
    port = server->Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
}

void CardModeFixture::StopServer() {
    // The check lets TearDown run after a failed start or an earlier stop.
    if (server) server->Stop();
    server.reset();
    cardMode.reset();
}

std::string CardModeFixture::Token(const std::string& openId) {
    const int64_t uid = accounts.FindOrCreateAccount(openId, {{1, 100, 0}});
    return accounts.NewSession(uid, "device-" + openId);
}

std::unique_ptr<CardTestClient> CardModeFixture::Connect() {
    auto client = std::make_unique<CardTestClient>(port, ids);
    EXPECT_TRUE(client->Connected());
    return client;
}

std::optional<Message> CardModeFixture::Login(CardTestClient& client, const std::string& token) {
    client.Send("quorvo.req_login", LoginPayload(token));
    std::optional<Message> answer = client.ReceiveUntil("quorvo.rsp_login");
    // Only a successful login is followed by the ranking; waiting for it here leaves later
    // messages next in line.
    if (answer && answer->Int(1) == 0) {
        EXPECT_TRUE(client.ReceiveUntil("quorvo.ranktypeinfo"));
    }
    return answer;
}

}  // namespace dh::devserver::test
