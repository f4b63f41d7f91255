// `deckhand play` end to end: the demo packed, served with the game-center service and booted;
// its GameMain logs in by device, buys a potion with candy, reports the changed items and lets
// its card bot play a town of the card mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
TEST_F(PlayCommandTest, WithTheSdkTheDemoLogsInThroughItAndBuysACandyPack) {
    const Play play = RunPlay(false, true);
    EXPECT_EQ(play.exitCode, 0) << Output(play);
    EXPECT_TRUE(play.HasPrefix("logged in as stub-player ")) << Output(play);
    for (const char* line :
         {"candy: 100", "paid for com.deckhand.candy60 through the SDK", "candy: 160"})
        EXPECT_TRUE(play.Has(line)) << line << "\n" << Output(play);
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

}  // namespace
}  // namespace dh::test
