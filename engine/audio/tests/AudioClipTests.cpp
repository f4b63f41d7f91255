/*
 * Checks decoding at both ends: fixture MP3s must give exact sample counts, and damaged or foreign
 * bytes must be refused with a message that names the clip. The engine-backed tests write a WAV
 * with WavWriter and decode it again, and check that clips made from content assets are shared by
 * address. Messages that end in library text are compared by their beginning only.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/WavWriter.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

std::filesystem::path Fixture(const std::string& name) {
    return SourceDir() / "engine/audio/tests/data" / name;
}

// Largest absolute sample over both channels, since Data() is interleaved.
float Peak(const engine::AudioClip& clip) {
    float peak = 0;
    for (float s : clip.Data()) peak = std::max(peak, std::fabs(s));
    return peak;
}

struct Mp3Case {
    const char* file;
    int frequency;
    int channels;
    int64_t samples;
};

class Mp3LengthTest : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(Mp3LengthTest, DecodesToTheEncodersExactSampleCount) {
    const Mp3Case& c = GetParam();
    std::string error;
    auto clip = engine::AudioClip::Decode(c.file, FileBytes(Fixture(c.file)), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Frequency(), c.frequency);
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Samples(), c.samples);
    // Length is in seconds per channel frame, not per float: 22050 / 44100 gives 0.5 s for the
    // stereo tone, 12000 / 48000 gives 0.25 s for the mono one.
    EXPECT_DOUBLE_EQ(clip->Length(), static_cast<double>(c.samples) / c.frequency);
    EXPECT_NEAR(Peak(*clip), 0.5f, 0.05f);  // the tone's amplitude survives encoding
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3LengthTest,
                         ::testing::Values(Mp3Case{"tone_44k_stereo.mp3", 44100, 2, 22050},
                                           Mp3Case{"tone_48k_mono.mp3", 48000, 1, 12000}));

TEST(AudioClipDecodeTest, RefusesBrokenAndForeignStreams) {
    const std::string mp3 = FileBytes(Fixture("tone_44k_stereo.mp3"));
    struct Case {
        std::string bytes;
        std::string error;
    };
    // Each input fails at a different stage: half a stream still starts like an MP3 but runs out,
    // plain text and empty input match no header, and four bytes of MP3 are recognised yet hold no
    // whole frame. The RIFF case passes its length of 16 explicitly because the literal contains
    // zero bytes that would otherwise end the string.
    const std::vector<Case> cases = {
        {mp3.substr(0, mp3.size() / 2), "audio clip x: truncated MP3 stream: "},
        {"just some text, not audio",
         "audio clip x: not an MP3 or WAV stream (25 bytes, no known header at the start)"},
        {"", "audio clip x: not an MP3 or WAV stream (0 bytes, no known header at the start)"},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "audio clip x: libsndfile: "},
        {mp3.substr(0, 4), "audio clip x: no MPEG audio frames"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::AudioClip::Decode("x", c.bytes, error));
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
}

class AudioClipEngineTest : public EngineFixture {};

TEST_F(AudioClipEngineTest, WavFromMemoryAndTheMixWrittenToWavReadBack) {
    const auto path = TempDir() / "mix.wav";
    std::string error;
    auto writer = engine::WavWriter::Open(path.string(), error);
    ASSERT_TRUE(writer) << error;
    // Three stereo frames, so six floats but a frame count of 3 below.
    const std::vector<float> block = {0.25f, -0.25f, 0.5f, -0.5f, 1.0f, -1.0f};
    writer->Write(block.data(), 3);
    // The file must be closed before it is read back, as the header is completed only then.
    writer->Close();
    EXPECT_EQ(writer->FramesWritten(), 3);

    auto clip = engine::AudioClip::Decode("mix", FileBytes(path), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Frequency(), 48000);
    EXPECT_EQ(clip->Channels(), 2);
    // Exact equality holds because the file stores 32-bit floats, with no conversion to integers
    // on the way.
    EXPECT_EQ(clip->Data(), block);
}

TEST_F(AudioClipEngineTest, AContentAssetIsDecodedOnceAndSharedByAddress) {
    engine::AudioClipAsset asset("Audio/tone.mp3", FileBytes(Fixture("tone_48k_mono.mp3")));
    // A separate asset object with the same address and bytes, so sharing can't come from the
    // object's identity.
    engine::AudioClipAsset again("Audio/tone.mp3", asset.Bytes());
    std::string error;
    auto first = engine::AudioClip::FromAsset(asset, error);
    auto second = engine::AudioClip::FromAsset(again, error);
    ASSERT_TRUE(first) << error;
    // Compares the pointers: both calls must return the very same clip, not two equal ones.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->Name(), "Audio/tone.mp3");
    engine::AudioClipAsset broken("Audio/broken.mp3", "nope");
    EXPECT_FALSE(engine::AudioClip::FromAsset(broken, error));
    EXPECT_EQ(error,
              "audio clip Audio/broken.mp3: not an MP3 or WAV stream (4 bytes, no known header at "
              "the start)");
}

TEST_F(AudioClipEngineTest, WavWriterRefusesAnUnwritablePath) {
    std::string error;
    // The parent directories don't exist and opening a file for writing doesn't create them.
    EXPECT_FALSE(engine::WavWriter::Open((TempDir() / "missing/dir/mix.wav").string(), error));
    EXPECT_TRUE(error.starts_with("cannot write ")) << error;
}

}  // namespace
}  // namespace dh::test
