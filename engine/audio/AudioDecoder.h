#pragma once
// Turns encoded audio bytes into interleaved float samples.
//   MP3: libmpg123 with gapless decoding, so the length is the encoder's exact sample count;
//        a stream whose LAME/Xing header promises more frames than it holds is truncated.
//   WAV: libsndfile from memory.
#include <string>
#include <string_view>
#include <vector>

namespace dh::engine {

struct DecodedAudio {
    int frequency = 0;
    int channels = 0;
    std::vector<float> interleaved;
};

class AudioDecoder {
  public:
    // False with `error` set when the bytes are not a complete stream of a known format.
    static bool Decode(std::string_view bytes, DecodedAudio& out, std::string& error);
    static bool DecodeMp3(std::string_view bytes, DecodedAudio& out, std::string& error);
    static bool DecodeWav(std::string_view bytes, DecodedAudio& out, std::string& error);

    static bool LooksLikeWav(std::string_view bytes);
    // An ID3v2 tag or an MPEG audio frame header at the very start.
    static bool LooksLikeMp3(std::string_view bytes);
};

}  // namespace dh::engine
