// `deckhand new DIR` then `deckhand play` on what it wrote: the new game logs in by device,
// opens and presses a panel of its own (whose button sounds its click) and plays a town of the
// card mode with its own settings and signing key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/testsupport/DeckhandProcess.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::vector<std::string> lines;
    int exitCode = -1;

    bool Has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool HasPrefix(const std::string& prefix) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(prefix); });
    }
    std::string Text() const {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
};

Outcome Deckhand(std::vector<std::string> args) {
    DeckhandProcess process(std::move(args));
    Outcome run;
    run.lines = process.ReadRemainingLines();
    run.exitCode = process.Wait();
    return run;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The loudest sample of a 48 kHz stereo mix between two times in seconds.
float Loudest(const engine::AudioClip& mix, double from, double to) {
    float peak = 0;
    const auto& samples = mix.Data();  // interleaved stereo
    for (auto i = static_cast<size_t>(std::max(from, 0.0) * 48000) * 2;
         i < static_cast<size_t>(to * 48000) * 2 && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

class NewCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(DeckhandProcess::Executable())) << "deckhand not built";
    }
    TempFolder temp;
    fs::path game = temp.Path() / "mygame";
};

TEST_F(NewCommandTest, TheNewGamePlaysWithItsOwnSettingsAndKey) {
    const Outcome made = Deckhand({"new", game.string()});
    ASSERT_EQ(made.exitCode, 0) << made.Text();
    for (const char* file :
         {"pack.json", "VersionInfo.json", "lua/GameMain.lua", "lua/CardBot.lua", "settings.json",
          "signing-key.pem", "CardMode/quorvo.proto", "Game/Prefabs/Hello/HelloPanel.prefab"})
        EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
    EXPECT_FALSE(fs::is_symlink(game / "CardMode/quorvo.proto"));

    const fs::path wav = temp.Path() / "mix.wav";
    const Outcome played = Deckhand(
        {"play", "--fast", "--seconds", "20", "--audio", "none", "--wav", wav.string(),
         "--settings", (game / "settings.json").string(), "--content", game.string(), "--key",
         (game / "signing-key.pem").string(), "--out", (temp.Path() / "packed").string()});
    EXPECT_EQ(played.exitCode, 0) << played.Text();
    EXPECT_TRUE(played.HasPrefix("logged in as ")) << played.Text();
    // Its own panel, opened through the loader and pressed by scripted input.
    for (const char* line : {"panel: HelloPanel shown", "panel: HelloPanel button pressed",
                             "card mode: logged in", "card mode: round 3 target 200"})
        EXPECT_TRUE(played.Has(line)) << line << "\n" << played.Text();

    // The button's sound trigger: the mix is silent until the press and holds the click at it.
    const std::string sound = "sound: the button's ButtonSound posted Play_UI_Click at ";
    double pressedAt = -1;
    for (const std::string& line : played.lines)
        if (line.starts_with(sound)) pressedAt = std::stod(line.substr(sound.size()));
    ASSERT_GT(pressedAt, 0) << played.Text();
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    auto mix = engine::AudioClip::Decode("mix", bytes, error);
    ASSERT_TRUE(mix) << error;
    EXPECT_EQ(Loudest(*mix, 0, pressedAt - 0.1), 0.0f);
    EXPECT_GT(Loudest(*mix, pressedAt - 0.05, pressedAt + 0.3), 0.05f);
}

// One output folder for two games: each play runs the game it was given, never the other's
// packed content.
TEST_F(NewCommandTest, PlayingAnotherGameIntoTheSameOutputPacksItAgain) {
    ASSERT_EQ(Deckhand({"new", game.string()}).exitCode, 0);
    const std::string out = (temp.Path() / "packed").string();
    const std::string key = (temp.Path() / "key.pem").string();
    const std::vector<std::string> play{"play", "--fast", "--seconds", "20",    "--audio",
                                        "none", "--out",  out,         "--key", key};
    auto withContent = [&](const std::string& content) {
        std::vector<std::string> args = play;
        if (!content.empty()) args.insert(args.end(), {"--content", content});
        return Deckhand(args);
    };
    const Outcome first = withContent(game.string());
    ASSERT_EQ(first.exitCode, 0) << first.Text();
    EXPECT_FALSE(first.Has("bought shop item 101 with candy")) << first.Text();
    const Outcome demo = withContent("");
    EXPECT_EQ(demo.exitCode, 0) << demo.Text();
    EXPECT_FALSE(demo.HasPrefix("demo content in ")) << demo.Text();  // not "up to date"
    EXPECT_TRUE(demo.Has("bought shop item 101 with candy")) << demo.Text();
}

// Every new game has secrets of its own, never the demo's.
TEST_F(NewCommandTest, SecretsAreFreshForEveryGame) {
    const fs::path other = temp.Path() / "other";
    ASSERT_EQ(Deckhand({"new", game.string()}).exitCode, 0);
    ASSERT_EQ(Deckhand({"new", other.string()}).exitCode, 0);
    const nlohmann::json demo = ReadJson(SourceDir() / "demo/settings.json");
    const nlohmann::json first = ReadJson(game / "settings.json");
    const nlohmann::json second = ReadJson(other / "settings.json");
    for (const char* key : {"scriptKey", "testKey", "sdkSharedKey", "releaseKeyStored"}) {
        EXPECT_NE(first[key], demo[key]) << key;
        EXPECT_NE(first[key], second[key]) << key;
    }
    for (const char* key : {"scriptKey", "testKey", "releaseKeyStored"})
        EXPECT_EQ(first[key].get<std::string>().size(), demo[key].get<std::string>().size()) << key;
    EXPECT_EQ((fs::status(game / "settings.json").permissions() & fs::perms::others_read),
              fs::perms::none);
}

TEST_F(NewCommandTest, AFolderThatIsNotEmptyIsLeftAlone) {
    fs::create_directories(game);
    std::ofstream(game / "notes.txt") << "mine";
    const Outcome made = Deckhand({"new", game.string()});
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_FALSE(fs::exists(game / "pack.json"));
    std::ifstream in(game / "notes.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "mine");
}

}  // namespace
}  // namespace dh::test
