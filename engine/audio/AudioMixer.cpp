/*
 * Once per engine frame, after LateUpdate, this turns the growth of the unscaled clock into a
 * number of sample frames, sums the registered sources into one reused block and hands that block
 * to the outputs in the order they were added. Sources are held by Ref, so a destroyed one needs
 * no unregister call: its entry is dropped at the next Render.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace dh::engine {

// One per engine: a new engine starts with a mixer of its own.
AudioMixer& AudioMixer::Instance() {
    return Services::Current().Get<AudioMixer>(
        [] { return std::unique_ptr<AudioMixer>(new AudioMixer()); });
}

AudioMixer::AudioMixer() {
    Engine& engine = Engine::Current();
    // Counting starts at the clock's present value; a mixer first used at 2 s starts at 96000 and
    // doesn't render two seconds of backlog as its first block.
    rendered_ = std::llround(engine.GetTime().unscaledTime * kSampleRate);
    hookId_ = engine.AddFrameHook(FrameHook::AfterLateUpdate, [this] { RenderFrame(); });
}

AudioMixer::~AudioMixer() {
    // The hook captures `this`, so it must not outlive the mixer.
    if (hookId_ != 0 && Engine::HasCurrent()) Engine::Current().RemoveFrameHook(hookId_);
}

void AudioMixer::Add(AudioSource* source) {
    sources_.emplace_back(source);
}

void AudioMixer::AddOutput(std::shared_ptr<IAudioOutput> output) {
    if (output) outputs_.push_back(std::move(output));
}

void AudioMixer::RemoveOutput(const std::shared_ptr<IAudioOutput>& output) {
    std::erase(outputs_, output);
}

void AudioMixer::Render(float* out, int64_t frames) {
    std::fill(out, out + frames * kChannels, 0.f);
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return s.IsNull(); });
    for (const Ref<AudioSource>& source : sources_) source->MixInto(out, frames, kSampleRate);
}

void AudioMixer::RenderFrame() {
    // Rounding the total time, not each frame's share, keeps errors from adding up: frames of
    // 1/144 s give targets 333, 667, 1000 and so blocks of 333, 334, 333.
    const int64_t target = std::llround(Engine::Current().GetTime().unscaledTime * kSampleRate);
    const int64_t frames = target - rendered_;
    if (frames <= 0) return;
    block_.resize(static_cast<size_t>(frames * kChannels));
    Render(block_.data(), frames);
    rendered_ = target;
    for (const auto& output : outputs_) output->Write(block_.data(), frames);
}

}  // namespace dh::engine
