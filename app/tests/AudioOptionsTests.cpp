// `deckhand play --wav FILE --audio sdl|none`: the mix of the whole run in a WAV file, the sound
// device through SDL (its dummy driver here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/tests/PlayFixture.h"
#include "engine/audio/AudioClip.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

using AudioOptionsTest = PlayFixture;

TEST_F(AudioOptionsTest, TheWholeRunIsWrittenToTheWavFileAndTheDeviceIsOpened) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path wav = out.Path() / "mix.wav";
    std::vector<std::string> lines;
    EXPECT_EQ(Play({"--wav", wav.string(), "--audio", "sdl"}, lines), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "sound output: SDL driver dummy"), lines.end());
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    auto mix = engine::AudioClip::Decode("mix", bytes, error);
    ASSERT_TRUE(mix) << error;
    EXPECT_EQ(mix->Frequency(), 48000);
    EXPECT_EQ(mix->Channels(), 2);
    EXPECT_GT(mix->Samples(), 0);
    EXPECT_EQ(mix->Samples() % 800, 0);  // whole frames of 1/60 s
}

// The demo answers its notice tip with a press on a button that sounds its click.
TEST_F(AudioOptionsTest, TheWavHoldsTheClickOfTheButtonTheDemoPresses) {
    const fs::path wav = out.Path() / "mix.wav";
    std::vector<std::string> lines;
    ASSERT_EQ(Play({"--wav", wav.string(), "--audio", "none"}, lines), 0);
    double pressedAt = -1;
    for (const auto& line : lines)
        if (line.starts_with("notice tip answered: "))
            pressedAt = std::stod(line.substr(line.rfind(" at ") + 4));
    ASSERT_GT(pressedAt, 0) << "the demo never answered its notice tip";
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    auto mix = engine::AudioClip::Decode("mix", bytes, error);
    ASSERT_TRUE(mix) << error;
    auto loudest = [&](double from, double to) {
        float peak = 0;
        const auto& samples = mix->Data();  // interleaved stereo
        for (auto i = static_cast<size_t>(from * 48000) * 2;
             i < static_cast<size_t>(to * 48000) * 2 && i < samples.size(); ++i)
            peak = std::max(peak, std::abs(samples[i]));
        return peak;
    };
    EXPECT_GT(loudest(pressedAt - 0.05, pressedAt + 0.3), 0.05f);
}

TEST_F(AudioOptionsTest, AnUnknownOutputOrAnUnwritableWavFileStopsThePlay) {
    std::vector<std::string> lines;
    EXPECT_NE(Play({"--audio", "speakers"}, lines), 0);
    EXPECT_EQ(
        Play({"--audio", "none", "--wav", (out.Path() / "no/such/dir/mix.wav").string()}, lines),
        1);
}

}  // namespace
}  // namespace dh::test
