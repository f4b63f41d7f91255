/*
 * Turns MP3 or WAV bytes held in memory into interleaved float samples at the stream's own rate.
 * Decode picks the format from the header alone, then DecodeMp3 runs libmpg123 or DecodeWav runs
 * libsndfile, both reading through callbacks onto one MemoryStream. Samples are appended chunk by
 * chunk, with the length limit checked after each, and a stream that ends short of its announced
 * length is refused. On failure the output may already be partly filled, so callers must go by the
 * return value.
 */
#include "engine/audio/AudioDecoder.h"

#include <mpg123.h>
#include <sndfile.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dh::engine {

namespace {

// The longest clip accepted: ten minutes at 48 kHz. Headers are not trusted for sizes; this
// bounds what a stream can make the decoder allocate.
constexpr int64_t kMaxFrames = 48000LL * 600;

std::string TooLong() {
    return "longer than " + std::to_string(kMaxFrames) + " sample frames";
}

// A read-only byte stream over memory, for the decoders' I/O callbacks.
struct MemoryStream {
    // Only a view: the caller's bytes must outlive the stream and the decoder that reads from it.
    std::string_view bytes;
    int64_t position = 0;

    int64_t Read(void* out, int64_t count) {
        // Limits the read to what is left: with 10 bytes, position 8 and count 4, it gives 2. A
        // position past the end gives a negative remainder, which becomes 0 and reads as end of
        // stream.
        const int64_t n =
            std::clamp<int64_t>(static_cast<int64_t>(bytes.size()) - position, 0, count);
        std::memcpy(out, bytes.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }
    int64_t Seek(int64_t offset, int whence) {
        // Any whence other than SEEK_SET and SEEK_CUR counts from the end.
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? position
                                                  : static_cast<int64_t>(bytes.size());
        const int64_t target = base + offset;
        // A target before the start fails and leaves the position alone, while one past the end is
        // accepted.
        if (target < 0) return -1;
        position = target;
        return position;
    }
};

struct Mpg123Deleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

mpg123_ssize_t Mpg123Read(void* stream, void* out, size_t count) {
    return static_cast<mpg123_ssize_t>(
        static_cast<MemoryStream*>(stream)->Read(out, static_cast<int64_t>(count)));
}
off_t Mpg123Seek(void* stream, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<MemoryStream*>(stream)->Seek(offset, whence));
}

bool InitMpg123() {
    // A static local is initialised once, even with several threads, and its result is kept, so a
    // failed start is not retried.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

// Skips an ID3v2 tag (10-byte header, synch-safe size, optional 10-byte footer).
size_t Id3v2Size(std::string_view b) {
    // 0 means no tag, so the caller looks for a frame header at the very first byte.
    if (b.size() < 10 || b.substr(0, 3) != "ID3") return 0;
    const auto u = [&](size_t i) {
        return static_cast<size_t>(static_cast<unsigned char>(b[i]) & 0x7F);
    };
    const bool footer = (static_cast<unsigned char>(b[5]) & 0x10) != 0;
    // Each size byte carries 7 bits, and the size leaves out header and footer. Size bytes 0, 0,
    // 2, 1 give 2 * 128 + 1 = 257, so audio starts at 267, or at 277 with a footer.
    return 10 + (u(6) << 21 | u(7) << 14 | u(8) << 7 | u(9)) + (footer ? 10 : 0);
}

bool IsFrameHeader(std::string_view b, size_t at) {
    if (b.size() < at + 4) return false;
    const auto c = [&](size_t i) { return static_cast<unsigned char>(b[at + i]); };
    // The sync word is 11 set bits: the whole first byte and the top three bits of the second.
    const bool sync = c(0) == 0xFF && (c(1) & 0xE0) == 0xE0;
    const bool version = (c(1) & 0x18) != 0x08;  // 01 is reserved
    // Layer 00, bitrate 1111 and rate 11 are not valid in a header; ruling them out keeps random
    // bytes from passing as a frame. FF FB 90 00, for instance, passes every test.
    const bool layer = (c(1) & 0x06) != 0;
    const bool bitrate = (c(2) & 0xF0) != 0xF0;
    const bool rate = (c(2) & 0x0C) != 0x0C;
    return sync && version && layer && bitrate && rate;
}

sf_count_t SfLength(void* s) {
    return static_cast<sf_count_t>(static_cast<MemoryStream*>(s)->bytes.size());
}
sf_count_t SfSeek(sf_count_t offset, int whence, void* s) {
    return static_cast<MemoryStream*>(s)->Seek(offset, whence);
}
sf_count_t SfRead(void* out, sf_count_t count, void* s) {
    return static_cast<MemoryStream*>(s)->Read(out, count);
}
// libsndfile wants a full set of callbacks, but the file is opened for reading, so nothing is
// written.
sf_count_t SfWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t SfTell(void* s) {
    return static_cast<MemoryStream*>(s)->position;
}

}  // namespace

bool AudioDecoder::LooksLikeWav(std::string_view b) {
    // The length test comes first because substr throws when its start lies beyond the end. RIFX
    // is the big-endian form of RIFF.
    return b.size() >= 12 && (b.substr(0, 4) == "RIFF" || b.substr(0, 4) == "RIFX") &&
           b.substr(8, 4) == "WAVE";
}

bool AudioDecoder::LooksLikeMp3(std::string_view b) {
    const size_t start = Id3v2Size(b);
    // A tag that claims to reach past the end of the data fails here, before any byte is read at
    // that offset.
    return start < b.size() && IsFrameHeader(b, start);
}

bool AudioDecoder::Decode(std::string_view bytes, DecodedAudio& out, std::string& error) {
    if (LooksLikeWav(bytes)) return DecodeWav(bytes, out, error);
    if (LooksLikeMp3(bytes)) return DecodeMp3(bytes, out, error);
    error = "not an MP3 or WAV stream (" + std::to_string(bytes.size()) +
            " bytes, no known header at the start)";
    return false;
}

bool AudioDecoder::DecodeMp3(std::string_view bytes, DecodedAudio& out, std::string& error) {
    // Decode has made this check already; repeating it lets the method stand on its own.
    if (!LooksLikeMp3(bytes)) {
        error = "not an MP3 stream (no ID3 tag or frame header at the start)";
        return false;
    }
    if (!InitMpg123()) {
        error = "libmpg123 does not initialise";
        return false;
    }
    int code = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> mh(mpg123_new(nullptr, &code));
    if (!mh) {
        error = std::string("libmpg123: ") + mpg123_plain_strerror(code);
        return false;
    }
    // GAPLESS trims the silence that encoders add at both ends, so looped clips join up; QUIET
    // keeps the library from printing.
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Clearing all formats and then allowing only 32-bit float at each supported rate keeps the
    // stream's rate and channels, and makes it valid to read straight into a float buffer.
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // The handle keeps a pointer to this local, so it must live through every read. The null
    // cleanup callback means the handle does not own it.
    MemoryStream stream{bytes};
    if (mpg123_replace_reader_handle(mh.get(), Mpg123Read, Mpg123Seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh.get(), &stream) != MPG123_OK) {
        error = std::string("libmpg123: ") + mpg123_strerror(mh.get());
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    // Reads up to the first frame and takes note of its format, so a later MPG123_NEW_FORMAT means
    // a real change within the stream.
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK) {
        error = "no MPEG audio frames (" + std::string(mpg123_strerror(mh.get())) + ")";
        return false;
    }
    // With a LAME/Xing header this is the exact gapless length; else an estimate from the size.
    const int64_t expected = mpg123_length(mh.get());
    out.frequency = static_cast<int>(rate);
    out.channels = channels;
    out.interleaved.clear();
    // The length may be an error code or come from a false header, so it is used only when
    // positive and is capped before memory is reserved.
    if (expected > 0)
        out.interleaved.reserve(static_cast<size_t>(std::min(expected, kMaxFrames) * channels));
    std::vector<float> chunk(8192);
    for (;;) {
        size_t done = 0;
        code = mpg123_read(mh.get(), chunk.data(), chunk.size() * sizeof(float), &done);
        // Samples are appended before the code is looked at, because the call that reports the end
        // can still deliver some. The done count is in bytes, hence the division.
        out.interleaved.insert(out.interleaved.end(), chunk.begin(),
                               chunk.begin() + static_cast<long>(done / sizeof(float)));
        if (static_cast<int64_t>(out.interleaved.size()) > kMaxFrames * channels) {
            error = TooLong();
            return false;
        }
        if (code == MPG123_DONE) break;
        // A clip has a single rate and channel count, so samples of another format cannot be
        // appended to it.
        if (code == MPG123_NEW_FORMAT) {
            error = "the stream changes its sample format part-way";
            return false;
        }
        if (code != MPG123_OK) {
            error = std::string("libmpg123: ") + mpg123_strerror(mh.get());
            return false;
        }
    }
    const int64_t decoded = static_cast<int64_t>(out.interleaved.size()) / channels;
    if (decoded == 0) {
        error = "no MPEG audio frames";
        return false;
    }
    // Allows a shortfall of less than one MPEG frame, as the expected length may be an estimate.
    // With 100000 expected and 1152 per frame, 98849 samples pass and 98848 are refused.
    const int64_t tolerance = mpg123_spf(mh.get()) > 0 ? mpg123_spf(mh.get()) : 1152;
    if (expected > 0 && decoded + tolerance <= expected) {
        error = "truncated MP3 stream: " + std::to_string(decoded) + " of " +
                std::to_string(expected) + " samples";
        return false;
    }
    return true;
}

bool AudioDecoder::DecodeWav(std::string_view bytes, DecodedAudio& out, std::string& error) {
    MemoryStream stream{bytes};
    // The callbacks must stand in the order of the struct's fields: length, seek, read, write,
    // tell.
    SF_VIRTUAL_IO io{SfLength, SfSeek, SfRead, SfWrite, SfTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &stream);
    if (!file) {
        // There is no handle after a failed open, so the null argument asks for the library's last
        // general error.
        error = std::string("libsndfile: ") + sf_strerror(nullptr);
        return false;
    }
    // Closes the file on every return below. It is declared after the stream and callbacks, so it
    // is destroyed while they still exist.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    // Checked before the channel count sizes the buffer, and because AudioClip holds just one or
    // two channels.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        error = "unsupported WAV layout: " + std::to_string(info.channels) + " channels at " +
                std::to_string(info.samplerate) + " Hz";
        return false;
    }
    out.frequency = info.samplerate;
    out.channels = info.channels;
    out.interleaved.clear();
    std::vector<float> chunk(static_cast<size_t>(4096 * info.channels));
    int64_t read = 0;
    // sf_readf_float counts frames, not values, so n is multiplied by the channels when copying:
    // 4096 stereo frames are 8192 floats.
    for (sf_count_t n; (n = sf_readf_float(file, chunk.data(), 4096)) > 0;) {
        out.interleaved.insert(out.interleaved.end(), chunk.begin(),
                               chunk.begin() + n * info.channels);
        read += n;
        if (read > kMaxFrames) {
            error = TooLong();
            return false;
        }
    }
    // The header's frame count must be met in full; unlike for MP3, no shortfall is tolerated.
    if (read < info.frames) {
        error = "truncated WAV stream: " + std::to_string(read) + " of " +
                std::to_string(info.frames) + " samples";
        return false;
    }
    // Reached with nothing read only when the header announces no frames either; otherwise the
    // check above has already refused it.
    if (read == 0) {
        error = "WAV stream without samples";
        return false;
    }
    return true;
}

}  // namespace dh::engine
