#pragma once
// Mixes every playing source of the current engine into 48 kHz stereo float, one block per
// frame after LateUpdate. A block covers the unscaled time the frame added, counted in whole
// samples from start-up (frames of 1/60 s give 800 samples each), so a source started in a
// frame begins exactly on that block's first sample. One mixer per engine; Instance() starts
// afresh when a new engine is current.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/IAudioOutput.h"
#include "engine/core/Object.h"

namespace dh::engine {

class AudioSource;

class AudioMixer {
  public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    static AudioMixer& Instance();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    void Add(AudioSource* source);
    // Every block from now on is also written to `output`.
    void AddOutput(std::shared_ptr<IAudioOutput> output);
    void RemoveOutput(const std::shared_ptr<IAudioOutput>& output);

    // Renders `frames` frames of every playing source into `out` (cleared first), advancing the
    // sources. The frame hook calls this; benchmarks and tools may call it directly.
    void Render(float* out, int64_t frames);
    // Sample frames rendered by the frame hook since start-up.
    int64_t RenderedFrames() const { return rendered_; }

  private:
    AudioMixer();
    void RenderFrame();

    int hookId_ = 0;
    int64_t rendered_ = 0;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<std::shared_ptr<IAudioOutput>> outputs_;
    std::vector<float> block_;
};

}  // namespace dh::engine
