/*
 * Turns text into gzip wrapped in Base64 and back. Encoding compresses the whole input in one call
 * and then encodes the bytes. Decoding undoes the Base64 first, then inflates member after member
 * through a fixed buffer, checking the size limit as the output grows. Errors travel as text
 * through the caller's `error`, and a failed decode leaves `text` empty.
 */
#include "boot/LuaZip.h"

#include <zlib.h>

#include <optional>

#include "core/UtilCrypt.h"

namespace dh {
namespace {

constexpr int kGzipWindow = 15 + 16;  // deflate window of 32 KiB, gzip wrapper

// One gzip member of `data`, or nullopt when zlib cannot allocate its state.
std::optional<std::string> Gzip(std::string_view data) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return std::nullopt;
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to end
    // the stream; the buffer is cut to the bytes really written afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

// zlib leaves `msg` null for some codes, hence the fallback text.
std::string ZlibReason(const z_stream& z, int rc) {
    if (rc == Z_MEM_ERROR) return "out of memory";
    const std::string msg = z.msg ? z.msg : "invalid data";
    if (msg == "incorrect data check") return "bad CRC (the data is corrupt)";
    if (msg == "incorrect length check") return "bad length in the trailer (the data is corrupt)";
    return msg;
}

// Inflates every gzip member of `data` into `text`.
bool Gunzip(std::string_view data, std::string& text, std::string& error) {
    auto fail = [&](std::string why) {
        error = "LuaZip.Decode: " + std::move(why);
        text.clear();
        return false;
    };
    if (data.empty()) return fail("no gzip data");
    z_stream z{};
    if (inflateInit2(&z, kGzipWindow) != Z_OK) return fail("out of memory");
    // Frees the inflate state on every return path, including the many early failures.
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    const auto* in = reinterpret_cast<const uint8_t*>(data.data());
    size_t offset = 0;
    char buffer[64 * 1024];
    while (offset < data.size()) {
        // Every member starts with the magic bytes and the deflate method.
        const size_t left = data.size() - offset;
        if (left < 3 || in[offset] != 0x1F || in[offset + 1] != 0x8B)
            return fail(offset == 0 ? "not gzip data (wrong magic bytes)"
                                    : "trailing data after the gzip stream");
        if (in[offset + 2] != Z_DEFLATED) return fail("unknown gzip compression method");
        // One state serves all members: the reset starts the next member afresh without allocating
        // again.
        inflateReset(&z);
        z.next_in = const_cast<Bytef*>(in + offset);
        z.avail_in = static_cast<uInt>(std::min<size_t>(left, UINT32_MAX));
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR is let through here and handled after the append.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return fail(ZlibReason(z, rc));
            const size_t produced = sizeof buffer - z.avail_out;
            // Checked before appending, so `text` itself never grows past the limit.
            if (text.size() + produced > LuaZip::MaxDecodedSize)
                return fail("decoded text larger than " + std::to_string(LuaZip::MaxDecodedSize) +
                            " bytes");
            text.append(buffer, produced);
            // The output buffer was empty for this call, so no progress means that the input ran
            // out before the member's end.
            if (rc == Z_BUF_ERROR) return fail("truncated gzip stream");
        }
        // zlib stops just behind the member's trailer. With members of 30 and 40 bytes the offset
        // goes 0, 30, 70 and the loop ends.
        offset = static_cast<size_t>(z.next_in - in);
    }
    return true;
}

}  // namespace

std::string LuaZip::Encode(std::string_view text) {
    std::optional<std::string> gz = Gzip(text);
    // An empty result means that compression failed, since even empty text encodes to a gzip
    // header and trailer.
    return gz ? UtilCrypt::Base64Encode(*gz) : std::string();
}

bool LuaZip::Decode(std::string_view base64, std::string& text, std::string& error) {
    text.clear();
    std::optional<std::string> bytes = UtilCrypt::Base64Decode(base64, &error);
    if (!bytes) {
        error = "LuaZip.Decode: " + error;
        return false;
    }
    return Gunzip(*bytes, text, error);
}

}  // namespace dh
