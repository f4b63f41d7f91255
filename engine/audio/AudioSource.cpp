#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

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
    position_ = 0;
}

double AudioSource::Time() const {
    return clip_ ? position_ / clip_->Frequency() : 0.0;
}

void AudioSource::SetTime(double seconds) {
    if (clip_) SetTimeSamples(static_cast<int64_t>(std::llround(seconds * clip_->Frequency())));
}

void AudioSource::SetTimeSamples(int64_t samples) {
    if (!clip_) return;
    position_ = static_cast<double>(
        std::clamp<int64_t>(samples, 0, std::max<int64_t>(clip_->Samples() - 1, 0)));
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
}

void AudioSource::SetPriority(int priority) {
    priority_ = std::clamp(priority, 0, 256);
}

void AudioSource::MixInto(float* out, int64_t frames, int outputRate) {
    if (!IsPlaying() || frames <= 0) return;
    const float to = CurrentGain();
    const float from = rampFromCurrent_ ? blockGain_ : to;
    rampFromCurrent_ = true;
    blockGain_ = to;
    const int64_t length = clip_->Samples();
    const double step =
        static_cast<double>(clip_->Frequency()) / outputRate * std::max(pitch_, 0.f);
    const float slope = (to - from) / static_cast<float>(frames);
    if (step == 1.0 && position_ == std::floor(position_)) {
        MixSameRate(out, frames, from, slope);
        return;
    }
    const AudioClip& clip = *clip_;
    const float* data = clip.Data().data();
    const int channels = clip.Channels();
    const double inside = static_cast<double>(length - 1);
    for (int64_t i = 0; i < frames; ++i) {
        // While the next sample is inside the clip: plain interpolation, nothing to watch.
        for (; i < frames && position_ < inside; ++i) {
            const auto index = static_cast<int64_t>(position_);
            const auto frac = static_cast<float>(position_ - static_cast<double>(index));
            const float gain = from + slope * static_cast<float>(i);
            const float* a = data + index * channels;
            const float* b = a + channels;
            out[2 * i] += (a[0] + (b[0] - a[0]) * frac) * gain;
            out[2 * i + 1] += (a[channels - 1] + (b[channels - 1] - a[channels - 1]) * frac) * gain;
            position_ += step;
        }
        if (i == frames) return;
        // The last sample: the next one is the first again (looped) or itself.
        const auto index = static_cast<int64_t>(position_);
        const auto frac = static_cast<float>(position_ - static_cast<double>(index));
        const int64_t next = index + 1 < length ? index + 1 : (loop_ ? 0 : index);
        const float gain = from + slope * static_cast<float>(i);
        for (int c = 0; c < 2; ++c) {
            const float a = clip.Sample(index, c);
            const float s = frac == 0.f ? a : a + (clip.Sample(next, c) - a) * frac;
            out[2 * i + c] += s * gain;
        }
        position_ += step;
        if (position_ < static_cast<double>(length)) continue;
        if (!loop_) {
            Stop();
            return;
        }
        position_ = std::fmod(position_, static_cast<double>(length));
    }
}

namespace {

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
    auto pos = static_cast<int64_t>(position_);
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
    position_ = static_cast<double>(pos);
}

}  // namespace dh::engine
