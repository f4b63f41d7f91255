#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/audio/AudioMixer.h"

namespace dh::engine {

void AudioSource::Awake() {
    AudioMixer::Instance().Add(this);
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::SetClip(AudioClipPtr clip) {
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::Play() {
    if (!clip_) return;
    if (!playing_) rampFromCurrent_ = false;
    playing_ = true;
    paused_ = false;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    rampFromCurrent_ = false;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = {};
}

double AudioSource::Time() const {
    if (!clip_) return 0.0;
    const double frames = static_cast<double>(position_.frame) +
                          static_cast<double>(position_.phase) / static_cast<double>(kPhaseUnits);
    return frames / clip_->Frequency();
}

void AudioSource::SetTime(double seconds) {
    if (clip_) SetTimeSamples(static_cast<int64_t>(std::llround(seconds * clip_->Frequency())));
}

void AudioSource::SetTimeSamples(int64_t samples) {
    if (!clip_) return;
    position_ = {std::clamp<int64_t>(samples, 0, std::max<int64_t>(clip_->Samples() - 1, 0)), 0};
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
}

void AudioSource::SetPriority(int priority) {
    priority_ = std::clamp(priority, 0, 256);
}

// Clip frames per output frame in 1/kPhaseUnits, from 0 (a pitch of 0 or below, or not a
// number) up to a whole clip's length, so no pitch can overflow the position.
int64_t AudioSource::StepUnits(int outputRate) const {
    const double step = static_cast<double>(clip_->Frequency()) * static_cast<double>(pitch_) *
                        static_cast<double>(kPhaseUnits) / outputRate;
    const double most = static_cast<double>(clip_->Samples()) * static_cast<double>(kPhaseUnits);
    return step > 0 ? std::llround(std::min(step, most)) : 0;
}

void AudioSource::MixInto(float* out, int64_t frames, int outputRate) {
    if (!IsPlaying() || frames <= 0) return;
    if (clip_->Samples() == 0) {
        Stop();
        return;
    }
    const float to = CurrentGain();
    const float from = rampFromCurrent_ ? blockGain_ : to;
    rampFromCurrent_ = true;
    blockGain_ = to;
    const float slope = (to - from) / static_cast<float>(frames);
    const int64_t stepUnits = StepUnits(outputRate);
    if (stepUnits == kPhaseUnits && position_.phase == 0) {
        MixSameRate(out, frames, from, slope);
        return;
    }
    MixResampled(out, frames, {stepUnits / kPhaseUnits, stepUnits % kPhaseUnits}, from, slope);
}

namespace {

// A stretch of resampled output: where it starts in the clip, the step per output frame (both
// in clip frames and 1/units of a frame), and the gain ramp of the block it is part of.
struct ResampleRun {
    int64_t frame;
    int64_t phase;
    int64_t stepFrames;
    int64_t stepPhase;
    float from;
    float slope;
    int64_t first;  // the run's first frame within the block
};

// Adds `count` frames interpolated linearly between neighbouring frames of `data` (Channels
// interleaved; frame + 1 stays inside for all of them) into stereo `out`, stepping the
// position by `step`; the gain of frame k is from + slope × (first + k). A mono clip is
// interpolated once and the value given to both channels.
template <int Channels, bool Ramp>
void AddInterpolated(float* out, const float* data, int64_t count, ResampleRun& run) {
    // Locals: `out` is float, so stores through it could otherwise change the run's gains.
    const ResampleRun r = run;
    constexpr int64_t units = AudioSource::kPhaseUnits;
    constexpr float perUnit = 1.f / static_cast<float>(units);
    const int64_t step = r.stepFrames * units + r.stepPhase;
    for (int64_t k = 0; k < count; ++k) {
        // Each frame's position from the run's start, not from the previous frame: no chain
        // of carries from one frame to the next.
        const int64_t at = r.phase + k * step;
        const int64_t whole = at / units;
        const float frac = static_cast<float>(at - whole * units) * perUnit;
        const float gain = Ramp ? r.from + r.slope * static_cast<float>(r.first + k) : r.from;
        const float* a = data + (r.frame + whole) * Channels;
        const float left = a[0] + (a[Channels] - a[0]) * frac;
        if constexpr (Channels == 1) {
            const float value = left * gain;
            float pair[2];
            std::memcpy(pair, out + 2 * k, sizeof pair);
            pair[0] += value;
            pair[1] += value;
            std::memcpy(out + 2 * k, pair, sizeof pair);
        } else {
            out[2 * k] += left * gain;
            out[2 * k + 1] += (a[1] + (a[3] - a[1]) * frac) * gain;
        }
    }
    const int64_t end = r.phase + count * step;
    run.frame = r.frame + end / units;
    run.phase = end % units;
}

// The loop for the clip's channels and for a steady or a ramping gain.
void AddRun(float* out, const float* data, int channels, int64_t count, ResampleRun& run) {
    const bool ramp = run.slope != 0.f;
    if (channels == 2)
        ramp ? AddInterpolated<2, true>(out, data, count, run)
             : AddInterpolated<2, false>(out, data, count, run);
    else
        ramp ? AddInterpolated<1, true>(out, data, count, run)
             : AddInterpolated<1, false>(out, data, count, run);
}

// Adds `count` frames of `data` (Channels interleaved) into stereo `out`; the gain of frame k is
// from + slope × (first + k).
template <int Channels>
void AddFrames(float* out, const float* data, int64_t count, float from, float slope,
               int64_t first) {
    if (slope == 0.f) {
        for (int64_t k = 0; k < count; ++k) {
            out[2 * k] += data[Channels * k] * from;
            out[2 * k + 1] += data[Channels * k + Channels - 1] * from;
        }
        return;
    }
    for (int64_t k = 0; k < count; ++k) {
        const float gain = from + slope * static_cast<float>(first + k);
        out[2 * k] += data[Channels * k] * gain;
        out[2 * k + 1] += data[Channels * k + Channels - 1] * gain;
    }
}

}  // namespace

void AudioSource::MixSameRate(float* out, int64_t frames, float from, float slope) {
    const float* data = clip_->Data().data();
    const int64_t length = clip_->Samples();
    const int channels = clip_->Channels();
    int64_t pos = position_.frame;
    for (int64_t i = 0; i < frames;) {
        const int64_t run = std::min(frames - i, length - pos);
        if (channels == 2)
            AddFrames<2>(out + 2 * i, data + 2 * pos, run, from, slope, i);
        else
            AddFrames<1>(out + 2 * i, data + pos, run, from, slope, i);
        i += run;
        pos += run;
        if (pos < length) continue;
        if (!loop_) {
            Stop();
            return;
        }
        pos = 0;
    }
    position_.frame = pos;
}

int64_t AudioSource::FramesBeforeLastSample(int64_t stepUnits) const {
    const int64_t left = (clip_->Samples() - 1 - position_.frame) * kPhaseUnits - position_.phase;
    if (left <= 0) return 0;
    if (stepUnits == 0) return std::numeric_limits<int64_t>::max();
    return (left + stepUnits - 1) / stepUnits;
}

// The last frame of the clip: its next one is the first again (looped) or itself.
void AudioSource::AddLastSample(float* out, float gain) const {
    const AudioClip& clip = *clip_;
    const int64_t index = position_.frame;
    const int64_t next = index + 1 < clip.Samples() ? index + 1 : (loop_ ? 0 : index);
    const auto frac =
        static_cast<float>(static_cast<double>(position_.phase) / static_cast<double>(kPhaseUnits));
    for (int c = 0; c < 2; ++c) {
        const float a = clip.Sample(index, c);
        const float s = frac == 0.f ? a : a + (clip.Sample(next, c) - a) * frac;
        out[c] += s * gain;
    }
}

void AudioSource::MixResampled(float* out, int64_t frames, Position step, float from, float slope) {
    const float* data = clip_->Data().data();
    const int64_t length = clip_->Samples();
    const int64_t stepUnits = step.frame * kPhaseUnits + step.phase;
    for (int64_t i = 0; i < frames;) {
        const int64_t run = std::min(frames - i, FramesBeforeLastSample(stepUnits));
        ResampleRun stretch{
            position_.frame, position_.phase, step.frame, step.phase, from, slope, i};
        AddRun(out + 2 * i, data, clip_->Channels(), run, stretch);
        position_ = {stretch.frame, stretch.phase};
        i += run;
        if (i == frames) return;
        if (position_.frame < length) {
            AddLastSample(out + 2 * i, from + slope * static_cast<float>(i));
            ++i;
            position_.phase += step.phase;
            position_.frame += step.frame + position_.phase / kPhaseUnits;
            position_.phase %= kPhaseUnits;
        }
        if (position_.frame < length) continue;
        if (!loop_) {
            Stop();
            return;
        }
        position_.frame %= length;
    }
}

}  // namespace dh::engine
