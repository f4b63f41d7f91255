// `deckhand play --wav FILE --audio sdl|none`: the mix of the whole run in a WAV file, the sound
// device through SDL (its dummy driver here).
#include <gtest/gtest.h>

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

TEST_F(AudioOptionsTest, AnUnknownOutputOrAnUnwritableWavFileStopsThePlay) {
    std::vector<std::string> lines;
    EXPECT_NE(Play({"--audio", "speakers"}, lines), 0);
    EXPECT_EQ(
        Play({"--audio", "none", "--wav", (out.Path() / "no/such/dir/mix.wav").string()}, lines),
        1);
}

}  // namespace
}  // namespace dh::test
