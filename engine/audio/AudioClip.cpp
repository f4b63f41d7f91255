/*
 * Builds clips from samples or encoded bytes and keeps a table so that a content asset is decoded
 * once while in use. FromAsset looks the name up first and falls back to Decode, which hands the
 * bytes to AudioDecoder and wraps the result.
 */
#include "engine/audio/AudioClip.h"

#include <map>

#include "engine/audio/AudioDecoder.h"
#include "engine/core/Services.h"

namespace dh::engine {

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> interleaved)
    : name_(std::move(name)),
      frequency_(frequency > 0 ? frequency : 1),
      channels_(channels == 2 ? 2 : 1),
      samples_(static_cast<int64_t>(interleaved.size()) / channels_),
      data_(std::move(interleaved)) {
    // Drops a trailing partial frame: 5 stereo values make 2 frames, so 4 values stay.
    data_.resize(static_cast<size_t>(samples_ * channels_));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::string_view bytes,
                                             std::string& error) {
    DecodedAudio decoded;
    if (!AudioDecoder::Decode(bytes, decoded, error)) {
        error = "audio clip " + name + ": " + error;
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), decoded.frequency, decoded.channels,
                                       std::move(decoded.interleaved));
}

std::shared_ptr<AudioClip> AudioClip::FromAsset(const AudioClipAsset& asset, std::string& error) {
    // Weak entries: a clip lives as long as a source or a caller holds it. One table per engine.
    struct SharedClips {
        std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> byName;
    };
    auto& shared = Services::Current().Get<SharedClips>().byName;
    // An entry whose clip has been released fails to lock and is replaced by a new decode below.
    if (auto it = shared.find(asset.Name()); it != shared.end())
        if (auto live = it->second.lock()) return live;
    auto clip = Decode(asset.Name(), asset.Bytes(), error);
    // Failures are not stored, so the next call tries again.
    if (clip) shared[asset.Name()] = clip;
    return clip;
}

}  // namespace dh::engine
