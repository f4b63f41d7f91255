// Decodes arbitrary bytes as an audio clip (MP3 or WAV); decoded audio must be whole frames of
// one or two channels at a positive rate, and a refusal must say why.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dh::engine::DecodedAudio audio;
    std::string error;
    if (dh::engine::AudioDecoder::Decode(
            std::string_view(reinterpret_cast<const char*>(data), size), audio, error)) {
        if (audio.frequency <= 0 || (audio.channels != 1 && audio.channels != 2) ||
            audio.interleaved.empty() ||
            audio.interleaved.size() % static_cast<size_t>(audio.channels) != 0)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
