// The demo's clip table and the sounds shipped with it agree.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "config/SoundAudioClipConfig.h"
#include "engine/audio/AudioClip.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

// Reads the demo's clip table from the source tree and decodes the mp3 that each row names, so a
// row without a usable sound fails.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DemoSoundsTest : public EngineFixture {};

TEST_F(DemoSoundsTest, EveryClipOfTheDemoTableHasASmallMp3ThatDecodes) {
    SoundAudioClipConfig clips;
    clips.ParsePackagedText(Bytes(SourceDir() / "demo/Config/SoundAudioClip.csv"));
    // An empty table would let the loop below pass without checking a single file.
    ASSERT_FALSE(clips.allConfigs().empty());
    for (const auto& [id, clip] : clips.allConfigs()) {
        const auto file =
            SourceDir() / "demo/Sounds/Audio" / (std::string(clip->AssetsName) + ".mp3");
        // A missing file reads as an empty text, which passes the size limit and has to be caught
        // by the decoding.
        const std::string bytes = Bytes(file);
        EXPECT_LT(bytes.size(), 20000u) << file;
        std::string error;
        auto decoded = engine::AudioClip::Decode(std::string(clip->AssetsName), bytes, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_GT(decoded->Length(), 0.05) << file;
    }
}

}  // namespace
}  // namespace dh::test
