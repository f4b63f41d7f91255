#pragma once
// A dev server with the card mode mounted on a real game-center database in a temporary
// folder, fixed run seeds, a clock the tests move, and game-center sessions to log in with.
#include <atomic>
#include <memory>
#include <string>

#include "devserver/DevServer.h"
#include "devserver/cardmode/CardModeServer.h"
#include "devserver/cardmode/tests/CardTestClient.h"
#include "devserver/gamecenter/GameCenterStore.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::devserver::test {

class CardModeFixture : public dh::test::EngineFixture {
  protected:
    static constexpr uint64_t kSeed = 20261224;
    static constexpr int64_t kNowMs = 1'800'000'000'000;

    void SetUp() override;
    void TearDown() override;
    void StartServer();
    void StopServer();

    // A game-center session of a new (or existing) account.
    std::string Token(const std::string& openId);
    std::unique_ptr<CardTestClient> Connect();
    // Logs in and reads the login answers up to the ranking; the rsp_login.
    std::optional<Message> Login(CardTestClient& client, const std::string& token);

    std::atomic<int64_t> nowMs{kNowMs};  // the server's clock
    int dropAfterFrames = 0;             // the server's drop setting at its next start
    GameCenterStore accounts;
    MessageIds ids;
    std::unique_ptr<DevServer> server;
    std::shared_ptr<CardModeServer> cardMode;
    int port = -1;
};

}  // namespace dh::devserver::test
