// `deckhand play` end to end: the demo packed, served with the game-center service and booted;
// its GameMain logs in by device, buys a potion with candy, reports the changed items and lets
// its card bot play a town of the card mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "engine/testsupport/DeckhandProcess.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

struct Play {
    std::vector<std::string> lines;
    int exitCode = -1;

    bool Has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool HasPrefix(const std::string& prefix) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(prefix); });
    }
};

class PlayCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(DeckhandProcess::Executable())) << "deckhand not built";
    }
    // One play of the demo into the test's own output folder (and with its own signing key),
    // to the end of its output.
    Play RunPlay(bool keepDevice, bool sdk = false, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"play",      "--fast",
                                      "--seconds", "20",
                                      "--out",     (out.Path() / "content").string(),
                                      "--key",     (out.Path() / "key.pem").string()};
        if (keepDevice) args.push_back("--keep-device");
        if (sdk) args.push_back("--sdk");
        args.insert(args.end(), extra.begin(), extra.end());
        DeckhandProcess process(args);
        Play play;
        play.lines = process.ReadRemainingLines();
        play.exitCode = process.Wait();
        return play;
    }
    std::string Output(const Play& play) const {
        std::string text;
        for (const std::string& line : play.lines) text += line + "\n";
        return text;
    }

    TempFolder out;
};

TEST_F(PlayCommandTest, DemoLogsInByDeviceBuysWithCandyAndLogsTheChangedItems) {
    const Play play = RunPlay(false);
    EXPECT_EQ(play.exitCode, 0) << Output(play);
    EXPECT_TRUE(play.HasPrefix("game center on http://127.0.0.1:")) << Output(play);
    EXPECT_TRUE(play.HasPrefix("logged in as ")) << Output(play);
    for (const char* line : {"candy: 100", "bought shop item 101 with candy",
                             "item 1 changed: 100 -> 70", "item 1001 changed: 0 -> 1", "candy: 70"})
        EXPECT_TRUE(play.Has(line)) << line << "\n" << Output(play);
}

// After the purchase the bot logs in to the card mode with the game-center session and plays
// the three rounds of the first town to its end.
TEST_F(PlayCommandTest, DemoBotPlaysTheFirstTownOfTheCardModeToItsEnd) {
    const Play play = RunPlay(false);
    EXPECT_EQ(play.exitCode, 0) << Output(play);
    for (const char* line :
         {"card mode: logged in", "card mode: town 1", "card mode: round 1 target 100",
          "card mode: round 2 target 150", "card mode: round 3 target 200"})
        EXPECT_TRUE(play.Has(line)) << line << "\n" << Output(play);
    for (const char* prefix : {"played ", "round 1 won with ", "round 2 won with ",
                               "round 3 won with ", "town 1 finished: "})
        EXPECT_TRUE(play.HasPrefix(prefix)) << prefix << "\n" << Output(play);
    EXPECT_FALSE(play.HasPrefix("demo: ")) << Output(play);
}

// The server drops the session after its third frame (login, start, the first play or
// discard); the bot connects again, logs in, gets its hand back and finishes the round from
// the score it had.
TEST_F(PlayCommandTest, DemoBotReconnectsOnceAfterTheServersDropAndResumesTheRound) {
    const Play play = RunPlay(false, false, {"--set", "cardModeDropAfter=3"});
    EXPECT_EQ(play.exitCode, 0) << Output(play);
    const auto drop =
        std::find(play.lines.begin(), play.lines.end(), "card mode: connection lost, reconnecting");
    ASSERT_NE(drop, play.lines.end()) << Output(play);
    // The score when the connection went: the total of the play before it (none: a discard).
    const auto played = std::find_if(std::make_reverse_iterator(drop), play.lines.rend(),
                                     [](const std::string& l) { return l.starts_with("played "); });
    const std::string total =
        played == play.lines.rend()
            ? "0"
            : played->substr(played->rfind(' ') + 1, played->size() - played->rfind(' ') - 2);
    EXPECT_TRUE(std::find(drop, play.lines.end(), "card mode: logged in again") != play.lines.end())
        << Output(play);
    EXPECT_TRUE(std::find(drop, play.lines.end(), "card mode: resuming round 1 at " + total) !=
                play.lines.end())
        << Output(play);
    EXPECT_TRUE(play.HasPrefix("town 1 finished: ")) << Output(play);
}

// Once the game quits, nothing keeps the process: no request still in flight, no connection
// kept alive towards the in-process server.
TEST_F(PlayCommandTest, ExitsWithinASecondOfTheGamesLastLine) {
    using Clock = std::chrono::steady_clock;
    DeckhandProcess process({"play", "--fast", "--seconds", "20", "--out",
                             (out.Path() / "content").string(), "--key",
                             (out.Path() / "key.pem").string()});
    std::vector<std::string> lines;
    Clock::time_point lastLine = Clock::now();
    for (std::string line = process.ReadLine(); !line.empty(); line = process.ReadLine()) {
        lines.push_back(line);
        lastLine = Clock::now();
    }
    const int exitCode = process.Wait();
    const auto afterLastLine = std::chrono::duration<double>(Clock::now() - lastLine).count();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    EXPECT_EQ(exitCode, 0) << text;
    ASSERT_FALSE(lines.empty());
    // The game's last line; log lines ("[info] …") of the closing session may follow it.
    const auto gameLine = std::find_if(lines.rbegin(), lines.rend(),
                                       [](const std::string& l) { return !l.starts_with("["); });
    ASSERT_NE(gameLine, lines.rend()) << text;
    EXPECT_TRUE(gameLine->starts_with("town 1 finished: ")) << text;
    EXPECT_LT(afterLastLine, 1.0) << text;
}

// Through the SDK stand-in beside the executable: SDK login at start-up, the game-center login
// with its signed entity, a real-money payment and the order check that brings the candy.
// Then six potions (180 candy) with 160 held: the buy dialog offers the 60-candy bag for the 20
// missing, the bot presses its pay button, and the potions are bought after the top-up.
TEST_F(PlayCommandTest, WithTheSdkTheDemoBuysACandyPackThenTopsUpThroughTheBuyDialog) {
    const Play play = RunPlay(false, true);
    EXPECT_EQ(play.exitCode, 0) << Output(play);
    EXPECT_TRUE(play.HasPrefix("logged in as stub-player ")) << Output(play);
    const std::vector<std::string> road = {
        "candy: 100",
        "paid for com.deckhand.candy60 through the SDK",
        "candy: 160",
        "buy dialog: 6 x item 1001, candy 160",
        "buy dialog: paid for com.deckhand.candy60 through the SDK",
        "bought 6 x shop item 101 after the top-up",
        "item 1 changed: 160 -> 220",
        "item 1 changed: 220 -> 40",
        "item 1001 changed: 0 -> 6",
        "candy: 40"};
    auto at = play.lines.begin();
    for (const std::string& line : road) {
        at = std::find(at, play.lines.end(), line);
        ASSERT_NE(at, play.lines.end()) << line << " (in this order)\n" << Output(play);
    }
}

// The card bot stays out: on a kept account its run would go on to the harder towns, whose
// outcome is not this test's subject.
TEST_F(PlayCommandTest, KeptDeviceKeepsTheAccountUntilItsCandyRunsOut) {
    const std::vector<std::string> noCardBot{"--set", "cardBot=false"};
    ASSERT_EQ(RunPlay(false, false, noCardBot).exitCode, 0);
    for (const char* change : {"item 1 changed: 70 -> 40", "item 1 changed: 40 -> 10"}) {
        const Play play = RunPlay(true, false, noCardBot);
        EXPECT_EQ(play.exitCode, 0) << Output(play);
        EXPECT_TRUE(play.Has(change)) << change << "\n" << Output(play);
    }
    // 10 candy do not buy a 30-candy potion: the service refuses and the demo exits with 1.
    const Play poor = RunPlay(true, false, noCardBot);
    EXPECT_EQ(poor.exitCode, 1) << Output(poor);
    EXPECT_TRUE(poor.Has("candy: 10")) << Output(poor);
    EXPECT_TRUE(poor.Has("demo: buying shop item 101 failed")) << Output(poor);
    EXPECT_FALSE(poor.HasPrefix("item 1 changed")) << Output(poor);
}

// Killed after the SDK stand-in paid but before the order check (two seconds of real time
// later: the first play is paced), the next play checks the stored order once the session is
// valid, and the candy arrives, once. Until that order is confirmed the SDK manager refuses
// the demo's own payment; every order paid in the next play is checked too.
TEST_F(PlayCommandTest, AnOrderPaidBeforeTheProcessWasKilledIsCheckedAtTheNextStart) {
    const std::string recorded = "[warning] UnfinishOrder:1 Id:";
    std::string orderId;
    std::string firstText;
    {
        DeckhandProcess first({"play", "--sdk", "--seconds", "30", "--out",
                               (out.Path() / "content").string(), "--key",
                               (out.Path() / "key.pem").string()});
        for (std::string line = first.ReadLine(); !line.empty(); line = first.ReadLine()) {
            firstText += line + "\n";
            if (line.starts_with(recorded)) orderId = line.substr(recorded.size());
            if (line.starts_with("[info] OnPayComplete:RetCode:0")) break;  // recorded and saved
        }
        EXPECT_EQ(first.Stop(SIGKILL), 128 + SIGKILL);
    }
    ASSERT_FALSE(orderId.empty()) << firstText;
    EXPECT_EQ(firstText.find("Sign:1_3"), std::string::npos) << firstText;  // not checked yet

    const Play next = RunPlay(true, true);
    EXPECT_EQ(next.exitCode, 0) << Output(next);
    EXPECT_TRUE(next.Has("candy: 100")) << Output(next);  // paid, not granted at the login
    EXPECT_TRUE(next.Has("[warning] Stored unfinished orders queued for checks: 1"))
        << Output(next);
    const auto checkOf = [&](const std::string& id) {
        return std::count_if(next.lines.begin(), next.lines.end(), [&](const auto& l) {
            return l.find("Sign:1_3 Route:user Args:" + id) != std::string::npos;
        });
    };
    EXPECT_EQ(checkOf(orderId), 1) << Output(next);
    // The stored order is the first checked, before the demo may pay; its candy comes first.
    const auto firstCheck = std::find_if(next.lines.begin(), next.lines.end(), [](const auto& l) {
        return l.find("Sign:1_3 Route:user Args:") != std::string::npos;
    });
    ASSERT_NE(firstCheck, next.lines.end()) << Output(next);
    EXPECT_TRUE(firstCheck->ends_with("Args:" + orderId)) << Output(next);
    const auto firstAnswer = std::find_if(firstCheck, next.lines.end(), [](const auto& l) {
        return l.starts_with("[warning] 1_3 Response:");
    });
    ASSERT_NE(firstAnswer, next.lines.end()) << Output(next);
    EXPECT_TRUE(firstAnswer->starts_with(
        R"([warning] 1_3 Response:{"ret":200,"gameitems":[{"id":1,"num":160,)"))
        << Output(next);
    EXPECT_EQ(std::find(next.lines.begin(), firstAnswer, "[warning] RegisterPayInfo"), firstAnswer)
        << Output(next);
    // Then the demo's own pack on top: the stored order's 60 candy arrived once.
    EXPECT_TRUE(next.Has("candy: 220")) << Output(next);
    for (const std::string& line : next.lines) {
        if (!line.starts_with(recorded)) continue;
        EXPECT_EQ(checkOf(line.substr(recorded.size())), 1) << line << "\n" << Output(next);
    }
}

}  // namespace
}  // namespace dh::test
