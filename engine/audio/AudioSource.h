#pragma once
// Plays one clip. Its play position moves only as the mixer renders it, one block per frame of
// the engine clock (unscaled time), so a stepped engine gives exact positions. A source that
// is disabled or destroyed stops.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace dh::engine {

class AudioSource : public Component {
  public:
    const AudioClipPtr& Clip() const { return clip_; }
    // Changing the clip stops the source.
    void SetClip(AudioClipPtr clip);

    // Plays from the current position (from the start after a stop or a natural end).
    void Play();
    // Keeps the position; IsPlaying() turns false until UnPause().
    void Pause();
    void UnPause();
    // Stops and rewinds.
    void Stop();
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return paused_; }

    // Play position in seconds and in clip sample frames.
    double Time() const;
    void SetTime(double seconds);
    int64_t TimeSamples() const { return position_.frame; }
    void SetTimeSamples(int64_t samples);

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    void SetPitch(float pitch) { pitch_ = pitch; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool Mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    // 0 (highest) to 256 (lowest), default 128; kept for callers that rank sources.
    int Priority() const { return priority_; }
    void SetPriority(int priority);

    // Adds `frames` frames of this source at `outputRate` into interleaved stereo `out`, the
    // gain ramping linearly from the last block's gain to the current one; advances the play
    // position and ends a clip that is not looping. Called by the mixer.
    void MixInto(float* out, int64_t frames, int outputRate);

    // The play position's fraction of a clip frame counts in units of 1/kPhaseUnits.
    static constexpr int64_t kPhaseUnits = int64_t{AudioMixer::kSampleRate} << 16;

  protected:
    void Awake() override;
    void OnDisable() override;

  private:
    // A play position: a whole clip frame and the fraction of a frame beyond it, in units of
    // 1/kPhaseUnits. Integer, so stepping never drifts: a step of clip rate / output rate is
    // exact for whole rates at pitch 1 (and finer than a float pitch otherwise).
    struct Position {
        int64_t frame = 0;
        int64_t phase = 0;
    };
    float CurrentGain() const { return mute_ ? 0.f : volume_; }
    int64_t StepUnits(int outputRate) const;
    // MixInto for a clip at the output rate and pitch 1 from a whole-sample position.
    void MixSameRate(float* out, int64_t frames, float from, float slope);
    // MixInto for any other step: linear interpolation between neighbouring clip frames.
    void MixResampled(float* out, int64_t frames, Position step, float from, float slope);
    // How many output frames from the current position still have the next clip frame inside
    // the clip (the ones that need no wrap or end check).
    int64_t FramesBeforeLastSample(int64_t stepUnits) const;
    void AddLastSample(float* out, float gain) const;

    AudioClipPtr clip_;
    Position position_;
    bool playing_ = false;
    bool paused_ = false;
    bool rampFromCurrent_ = false;  // false: the next block starts at the current gain
    float blockGain_ = 0;           // the gain the last block ended with
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    int priority_ = 128;
};

}  // namespace dh::engine
