// The client against the game-center service of a real `deckhand serve` process.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "engine/testsupport/DeckhandProcess.h"
#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/tests/GameCenterFixture.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

// The caller owns the process handle, so a test can stop the server and start another one within
// its own body.
class ServeCommandTest : public GameCenterFixture {
  protected:
    // Starts `deckhand serve` with the game center under "/gc/"; its base URL, or "" on failure.
    std::string StartServe(std::unique_ptr<DeckhandProcess>& serve, bool testKeys = false) {
        // The database lies in the test's temporary directory, so a second start in the same test
        // finds what the first one stored.
        std::vector<std::string> args{"serve",
                                      "--root",
                                      TempDir().string(),
                                      "--gamecenter",
                                      "/gc/",
                                      "--gamecenter-db",
                                      (TempDir() / "serve.sqlite3").string(),
                                      "--candy",
                                      "90"};
        if (testKeys) args.push_back("--test-keys");
        // The new process is created before the old handle is released. A caller that restarts
        // must stop the old one first, or both would use the same database.
        serve = std::make_unique<DeckhandProcess>(args);
        // Read only to get past it: the game center address is on the second line.
        const std::string files = serve->ReadLine();
        const std::string gameCenter = serve->ReadLine();
        const std::string lead = "game center on ", route = "user";
        if (!gameCenter.starts_with(lead + "http://127.0.0.1:") ||
            !gameCenter.ends_with("/gc/" + route))
            return {};
        // Cuts the 15 characters of the lead and the 4 of the route, so a line of 50 leaves a base
        // URL of 31 that ends in "/gc/". The check above guarantees that both parts are present.
        return gameCenter.substr(lead.size(), gameCenter.size() - lead.size() - route.size());
    }
};

TEST_F(ServeCommandTest, DeviceLoginAndCandyPurchaseAgainstTheServeCommand) {
    ASSERT_TRUE(fs::exists(DeckhandProcess::Executable())) << "deckhand not built";
    std::unique_ptr<DeckhandProcess> serve;
    const std::string base = StartServe(serve);
    ASSERT_FALSE(base.empty());
    // Must be set before the login, because the client takes the server's address from this shared
    // table.
    Proto::mServerList()["Server_game"] = base;

    ASSERT_TRUE(DeviceLogin());
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 90);
    // Stays 0 while the request is pending; the first callback sets 1 and the second 2, so the
    // wait ends on either outcome and the check after it tells them apart.
    int done = 0;
    ProtoLogin::MessageArgs args{{"purchaseID", "101"}, {"plat", "1"}};  // one potion for 30 candy
    Login().Call_UserMessage([&] { done = 1; }, [&] { done = 2; }, 20, 1, "buyItemFormShop", &args,
                             nullptr);
    ASSERT_TRUE(StepUntil([&] { return done != 0; }));
    EXPECT_EQ(done, 1);
    // The 90 candy granted at login less the price of 30.
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 60);
    EXPECT_EQ(serve->Stop(SIGTERM), 0);

    // The account, its session and its items outlive the process.
    const std::string restarted = StartServe(serve);
    ASSERT_FALSE(restarted.empty());
    Proto::mServerList()["Server_game"] = restarted;
    done = 0;
    // No new login takes place: the session obtained from the first process has to be recognised
    // by the second.
    Login().Call_CheckSession([&] { done = 1; }, [&] { done = 2; });
    ASSERT_TRUE(StepUntil([&] { return done != 0; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 60);
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1001)->Num(), 1);
}

// The served keys follow the flag: by default the release key's clients log in, with
// --test-keys the test builds' (and no longer the release builds').
TEST_F(ServeCommandTest, TheTestKeysFlagChoosesTheKeyOfTheRequestKeys) {
    ASSERT_TRUE(fs::exists(DeckhandProcess::Executable())) << "deckhand not built";
    for (const bool testKeys : {false, true}) {
        // A new server for each flag value, since the flag is given on the command line at start.
        std::unique_ptr<DeckhandProcess> serve;
        const std::string base = StartServe(serve, testKeys);
        ASSERT_FALSE(base.empty());
        Proto::mServerList()["Server_game"] = base;
        for (const bool testBuild : {false, true}) {
            UtilCrypt::SetTestMode(testBuild);
            // Clears the state left by the previous round, so that each login is attempted afresh.
            LoginToPVEServer::Instance().State = PVEServerLoginState::None;
            EXPECT_EQ(DeviceLogin(), testBuild == testKeys)
                << "test keys " << testKeys << ", test build " << testBuild;
        }
        // The test mode is global and would otherwise carry over into later tests.
        UtilCrypt::SetTestMode(false);
        EXPECT_EQ(serve->Stop(SIGTERM), 0);
    }
}

}  // namespace
}  // namespace dh::test
