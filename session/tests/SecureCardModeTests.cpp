// NetWork over wss:// against the dev server's own card mode, which speaks TLS with a
// self-signed certificate: verified through the trusted CA setting, a login and a run's start
// go through; without the CA, or in plain text, the connection fails through OnClosed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common.pb.h"
#include "core/Settings.h"
#include "devserver/DevServer.h"
#include "devserver/cardmode/CardModeServer.h"
#include "devserver/gamecenter/GameCenterStore.h"
#include "engine/testsupport/EngineFixture.h"
#include "quorvo.pb.h"
#include "session/NetWork.h"
#include "session/WebSocketService.h"
#include "session/testsupport/SelfSignedCertificate.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// Holds the message's name instead of its id, looked up on arrival, so tests can search by name.
struct Delivery {
    std::string name;
    std::string payload;
};

// Runs the card mode server over TLS inside the test and talks to it through a real NetWork. Send
// and Received translate between protobuf messages and the numeric ids of the wire, using the
// shared table.
class SecureCardModeTest : public EngineFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pair.Make(TempDir())) << "openssl could not make a certificate";
        std::string error;
        const auto ids = SourceDir() / "demo/CardMode/message_ids.csv";
        ASSERT_TRUE(accounts.Open(TempDir() / "gamecenter.sqlite3", error)) << error;
        // The client's table and the server load the same file, so a name maps to the same id on
        // both ends.
        ASSERT_TRUE(table.Load(ids, error)) << error;
        // TLS is set up and the routes are mounted before Start, so the first client already meets
        // the finished server.
        ASSERT_TRUE(server.UseTls(pair.cert, pair.key));
        devserver::CardModeOptions options;
        options.messageIds = ids;
        // The same database file that `accounts` has open, so an account made by a test is there
        // for the server's login.
        options.database = TempDir() / "gamecenter.sqlite3";
        options.accounts = &accounts;
        options.seed = 7;
        cardMode = devserver::MountCardMode(server.Routes(), options, error);
        ASSERT_TRUE(cardMode) << error;
        // Port 0 lets the system pick a free port. The returned one goes into Url.
        port = server.Start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        net.ReceiveMsgHandle = [this](uint16_t id, const std::string& payload) {
            deliveries.push_back({table.Name(id), payload});
        };
        net.OnConnect = [this] { ++connects; };
        net.OnClosed = [this] { ++closes; };
    }
    void TearDown() override {
        // The client is detached before the server stops, so the shutdown does not reach the
        // fixture's callbacks as a close.
        net.ClearEvent();
        server.Stop();
        Settings::Instance().Set("sessionTrustedCaFile", nullptr);
    }

    std::string Url(const char* scheme) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/cardmode";
    }
    bool Pump(const std::function<bool()>& done) {
        // Gives up after 2000 frames, about 10 s of network waiting at most, and then returns
        // false.
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            Step();
            WebSocketService::Instance().Wait(5);
        }
        return done();
    }
    void Send(const std::string& name, const google::protobuf::Message& message) {
        net.SendMessage(table.Id(name), message.SerializeAsString());
    }
    // The first delivery of the named message, parsed into `message`.
    bool Received(const std::string& name, google::protobuf::Message& message) {
        // Deliveries are kept, so a message that arrived during an earlier wait is found without a
        // new frame. False means either that it never came or that its payload did not parse.
        if (!Pump([&] { return Find(name) != nullptr; })) return false;
        return message.ParseFromString(Find(name)->payload);
    }
    // The pointer leads into `deliveries` and may dangle after the next arrival, so use it before
    // pumping again. With several messages of one name, the oldest is returned.
    const Delivery* Find(const std::string& name) const {
        for (const Delivery& delivery : deliveries)
            if (delivery.name == name) return &delivery;
        return nullptr;
    }

    SelfSignedCertificate pair;
    // Declared before the server and the card mode, so it is destroyed after them. The mode's
    // options hold a plain pointer to it.
    devserver::GameCenterStore accounts;
    devserver::MessageIds table;
    devserver::DevServer server;
    std::shared_ptr<devserver::CardModeServer> cardMode;
    int port = -1;
    NetWork net;
    std::vector<Delivery> deliveries;
    int connects = 0;
    int closes = 0;
};

TEST_F(SecureCardModeTest, LogsInAndStartsARunOverWssWithTheTrustedCa) {
    Settings::Instance().Set("sessionTrustedCaFile", pair.cert.string());
    // The account and its session must exist before the login, which carries only the token.
    const int64_t uid = accounts.FindOrCreateAccount("alice", {{1, 100, 0}});
    const std::string token = accounts.NewSession(uid, "device-alice");
    net.Connecting(Url("wss"));
    // Waits for the open connection because a message sent earlier would be dropped.
    ASSERT_TRUE(Pump([&] { return connects == 1; })) << "the TLS connection did not open";

    quorvo::req_login login;
    login.set_token(token);
    Send("quorvo.req_login", login);
    quorvo::rsp_login loggedIn;
    ASSERT_TRUE(Received("quorvo.rsp_login", loggedIn));
    EXPECT_EQ(loggedIn.result(), common::SUCCESS);
    // Not asked for separately: the user data follows the login request by itself, as the deal
    // below follows the start request.
    quorvo::rsp_user_data user;
    ASSERT_TRUE(Received("quorvo.rsp_user_data", user));
    EXPECT_EQ(user.openid(), "alice");
    EXPECT_EQ(user.strength(), 5);

    quorvo::req_startgame start;
    Send("quorvo.req_startgame", start);
    quorvo::rsp_startgame started;
    ASSERT_TRUE(Received("quorvo.rsp_startgame", started));
    EXPECT_EQ(started.result(), common::SUCCESS);
    quorvo::ntf_dealpokers deal;
    ASSERT_TRUE(Received("quorvo.ntf_dealpokers", deal));
    EXPECT_TRUE(deal.isbegin());
    EXPECT_EQ(deal.pokers_size(), 8);
    EXPECT_EQ(closes, 0);
}

TEST_F(SecureCardModeTest, WithoutTheCaOrInPlainTextTheConnectionFails) {
    struct Case {
        const char* scheme;
        const char* error;
    };
    // Plain ws meets a port that expects TLS, so its upgrade gets no valid answer. With wss the
    // handshake fails because this test sets no CA.
    for (const Case& c : {Case{"wss", "Error: TLS: certificate verify failed"},
                          Case{"ws", "Error: upgrade refused: "}}) {
        SCOPED_TRACE(c.scheme);
        // Only `closes` and the log start afresh for each scheme. `connects` is left alone, as it
        // must stay 0 through both.
        closes = 0;
        log.Clear();
        net.Connecting(Url(c.scheme));
        ASSERT_TRUE(Pump([&] { return closes == 1; }));
        EXPECT_GT(log.CountPrefix(LogLevel::Error, c.error), 0u);
        EXPECT_EQ(connects, 0);
    }
}

}  // namespace
}  // namespace dh::test
