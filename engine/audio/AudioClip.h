#pragma once
// Decoded audio: interleaved float samples (one or two channels) at the clip's own rate.
// Clips are built from encoded bytes (MP3 through libmpg123, WAV through libsndfile) or from
// samples. A clip delivered by the content system is decoded once and shared by its address.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentAssets.h"

namespace dh::engine {

class AudioClip {
  public:
    AudioClip(std::string name, int frequency, int channels, std::vector<float> interleaved);

    // Null with `error` set for bytes that are not a complete MP3 or WAV stream.
    static std::shared_ptr<AudioClip> Decode(std::string name, std::string_view bytes,
                                             std::string& error);
    // The clip of a content asset, decoded on first use and shared while anyone holds it.
    static std::shared_ptr<AudioClip> FromAsset(const AudioClipAsset& asset, std::string& error);

    const std::string& Name() const { return name_; }
    int Frequency() const { return frequency_; }
    int Channels() const { return channels_; }
    // Length in sample frames (one sample per channel).
    int64_t Samples() const { return samples_; }
    double Length() const { return static_cast<double>(samples_) / frequency_; }
    // Interleaved samples, Samples() × Channels() values.
    const std::vector<float>& Data() const { return data_; }
    // The sample of `channel` at frame `frame` (mono clips give their one channel for both).
    float Sample(int64_t frame, int channel) const {
        return data_[static_cast<size_t>(frame * channels_ + (channels_ == 1 ? 0 : channel))];
    }

  private:
    std::string name_;
    int frequency_;
    int channels_;
    int64_t samples_;
    std::vector<float> data_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace dh::engine
