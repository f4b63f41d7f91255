/*
 * Reads a whole file into memory, turns its bytes into UTF-8 and cuts the result into lines.
 * ReadStringFromFile drives the three steps: ReadAll fetches the raw bytes, DecodeText picks a
 * decoder from the byte-order mark, and SplitLines runs last, when line ends are single bytes
 * whatever the source encoding was. Malformed text does not fail a read, it only yields
 * replacement characters. An open or read error gives an empty result, the same as an empty file,
 * so only the log tells them apart.
 */
#include "core/RecordToFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace dh {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Puts six bits in each continuation byte and the rest in the lead byte: U+00E9 becomes C3 A9.
// Callers must have replaced surrogates and values above U+10FFFF, as nothing is checked here.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at `at`, or 0.
size_t Utf8SequenceLength(std::string_view s, size_t at) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(s[at + i]); };
    const uint8_t lead = b(0);
    if (lead < 0x80) return 1;
    size_t n;
    // The narrowed bounds below reject overlong forms (E0 80 80), surrogates (ED A0 80) and code
    // points above U+10FFFF (F4 90 80 80).
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead == 0xE0)
        n = 3, lo = 0xA0;
    else if (lead == 0xED)
        n = 3, hi = 0x9F;  // no surrogates
    else if (lead >= 0xE1 && lead <= 0xEF)
        n = 3;
    else if (lead == 0xF0)
        n = 4, lo = 0x90;
    else if (lead == 0xF4)
        n = 4, hi = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3)
        n = 4;
    else
        return 0;
    // The size test must come first, since b(1) would otherwise read past the end of a truncated
    // sequence.
    if (at + n > s.size() || b(1) < lo || b(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    return n;
}

// UTF-8 with every malformed sequence replaced by U+FFFD.
std::string FromUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        if (size_t n = Utf8SequenceLength(bytes, i)) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            AppendUtf8(out, kReplacement);
            // Skips a single byte, so a valid character right after a bad one survives: FF 41
            // gives U+FFFD and "A".
            ++i;
        }
    }
    return out;
}

// UTF-16 or UTF-32 code units of `unitSize` bytes to UTF-8; unpaired surrogates, values past
// U+10FFFF and a cut-off last unit become U+FFFD.
std::string FromUtf16Or32(std::string_view bytes, size_t unitSize, bool bigEndian) {
    auto unit = [&](size_t at) {
        char32_t v = 0;
        for (size_t i = 0; i < unitSize; ++i) {
            // Takes the most significant byte first: little-endian 41 00 is read at offset 1, then
            // 0, and gives 0x0041.
            const auto b = static_cast<uint8_t>(bytes[at + (bigEndian ? i : unitSize - 1 - i)]);
            v = v << 8 | b;
        }
        return v;
    };
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    for (; i + unitSize <= bytes.size(); i += unitSize) {
        char32_t c = unit(i);
        if (unitSize == 2 && c >= 0xD800 && c <= 0xDBFF && i + 4 <= bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                // Skips one half of the pair; the loop step skips the other.
                i += 2;
            }
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
        AppendUtf8(out, c);
    }
    if (i < bytes.size()) AppendUtf8(out, kReplacement);
    return out;
}

// The file's text as UTF-8, after its byte-order mark (if any) picked the encoding.
std::string DecodeText(std::string_view bytes) {
    auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    if (startsWith("\xEF\xBB\xBF"sv)) return FromUtf8(bytes.substr(3));
    // Must be tested before the UTF-16 mark FF FE, which is a prefix of this one. The sv suffix
    // keeps the zero bytes in the literal.
    if (startsWith("\xFF\xFE\x00\x00"sv)) return FromUtf16Or32(bytes.substr(4), 4, false);
    if (startsWith("\x00\x00\xFE\xFF"sv)) return FromUtf16Or32(bytes.substr(4), 4, true);
    if (startsWith("\xFF\xFE"sv)) return FromUtf16Or32(bytes.substr(2), 2, false);
    if (startsWith("\xFE\xFF"sv)) return FromUtf16Or32(bytes.substr(2), 2, true);
    return FromUtf8(bytes);
}

// Lines end at "\n", "\r" or "\r\n"; a final line end does not start another line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Steps over the "\n" of a pair, so "a\r\nb" gives two lines without an empty one between
        // them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// The whole file, or nullopt with `error` naming the path and the reason.
std::optional<std::string> ReadAll(const std::string& path, std::string& error) {
    auto fail = [&](const char* what) -> std::optional<std::string> {
        error = std::string(what) + " \"" + path + "\": " + std::generic_category().message(errno);
        return std::nullopt;
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("cannot open");
    std::string bytes;
    char buffer[64 * 1024];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        // A signal interrupted the read before any data arrived, so it is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, which fail turns into the message.
            const int saved = errno;
            close(fd);
            errno = saved;
            return fail("cannot read");
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

}  // namespace

RecordToFile& RecordToFile::Instance() {
    return engine::Services::Current().Get<RecordToFile>();
}

std::vector<std::string> RecordToFile::ReadStringFromFile(std::string_view path) {
    engine::Log::Info("=====ReadStringFromFile path:" + std::string(path));
    std::string error;
    std::optional<std::string> bytes = ReadAll(std::string(path), error);
    if (!bytes) {
        engine::Log::Error("Get file err + " + error);
        return {};
    }
    return SplitLines(DecodeText(*bytes));
}

}  // namespace dh
