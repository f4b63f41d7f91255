/*
 * Records what the audio mixer sends to its outputs, so that a test can check the mixed samples
 * frame by frame. A test registers a capture with CaptureMix, plays clips such as those from
 * ConstantClip, and then reads the samples back from the capture. FileBytes stands apart and loads
 * a whole file for comparison.
 */
#pragma once
// Helpers of the audio tests: an output that keeps every block, and clips made of samples.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/IAudioOutput.h"

namespace dh::test {

class CapturedOutput : public engine::IAudioOutput {
  public:
    void Write(const float* interleaved, int64_t frames) override {
        samples.insert(samples.end(), interleaved,
                       interleaved + frames * engine::AudioMixer::kChannels);
    }
    int64_t Frames() const {
        return static_cast<int64_t>(samples.size()) / engine::AudioMixer::kChannels;
    }
    // A frame is a left and right pair, so frame 3 is samples[6] and samples[7]; the frame must be
    // below Frames().
    float Left(int64_t frame) const { return samples[static_cast<size_t>(frame * 2)]; }
    float Right(int64_t frame) const { return samples[static_cast<size_t>(frame * 2 + 1)]; }
    std::vector<float> samples;
};

inline std::shared_ptr<CapturedOutput> CaptureMix() {
    auto out = std::make_shared<CapturedOutput>();
    engine::AudioMixer::Instance().AddOutput(out);
    return out;
}

// A mono 48 kHz clip holding `frames` samples of `value`.
inline engine::AudioClipPtr ConstantClip(int64_t frames, float value,
                                         std::string name = "constant") {
    return std::make_shared<engine::AudioClip>(
        std::move(name), engine::AudioMixer::kSampleRate, 1,
        std::vector<float>(static_cast<size_t>(frames), value));
}

inline std::string FileBytes(const std::filesystem::path& path) {
    // Binary mode keeps line ends as stored; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dh::test
