/*
 * Turns each log line into a JSON string literal at the moment it is logged and keeps the newest
 * ones in fixed storage. Push builds the line and has EncodeJsonString write it straight into a
 * slot, which walks the text one character at a time through EncodeCharacter. The slot's length is
 * published after its text, and the running count after both; Size and Encoded read the two with
 * acquire loads and do no encoding.
 */
#include "engine/platform/CrashReporterLogRing.h"

#include <algorithm>
#include <cstring>

namespace dh::engine {
namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at the start of `text`, 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text) {
    // Goes through unsigned char because bytes from 0x80 up would be negative where char is
    // signed, and the range tests would fail.
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so the leads begin at 0xC2; the
    // narrowed second-byte ranges below likewise refuse overlong forms and values above U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(at(i))) return 0;
    return length;
}

// The encoded form of the character at the start of `text` in `piece`; returns the bytes of
// `text` it stands for.
size_t EncodeCharacter(std::string_view text, char (&piece)[8], size_t& pieceLength) {
    static const char kHex[] = "0123456789abcdef";
    const unsigned char c = static_cast<unsigned char>(text[0]);
    if (c >= 0x80) {
        const size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            std::memcpy(piece, "\xEF\xBF\xBD", 3);  // U+FFFD
            pieceLength = 3;
            // Consumes a single byte, so decoding resumes at the next one: the bytes E2 41 give
            // U+FFFD followed by "A".
            return 1;
        }
        std::memcpy(piece, text.data(), length);
        pieceLength = length;
        return length;
    }
    pieceLength = 2;
    piece[0] = '\\';
    switch (c) {
        case '"':
            piece[1] = '"';
            return 1;
        case '\\':
            piece[1] = '\\';
            return 1;
        case '\n':
            piece[1] = 'n';
            return 1;
        case '\r':
            piece[1] = 'r';
            return 1;
        case '\t':
            piece[1] = 't';
            return 1;
        default:
            break;
    }
    if (c < 0x20) {
        std::memcpy(piece, "\\u00", 4);
        piece[4] = kHex[c >> 4];
        piece[5] = kHex[c & 0xF];
        pieceLength = 6;
        return 1;
    }
    piece[0] = static_cast<char>(c);
    pieceLength = 1;
    return 1;
}

}  // namespace

size_t EncodeJsonString(std::string_view text, char* out, size_t capacity) {
    size_t used = 0;
    out[used++] = '"';
    const size_t limit = capacity - 1;  // room for the closing quote
    while (!text.empty()) {
        char piece[8];
        size_t pieceLength = 0;
        const size_t consumed = EncodeCharacter(text, piece, pieceLength);
        // A piece goes in whole or not at all, so an escape or a multi-byte character is never
        // split. With capacity 4, "a" and a newline give just "a" in quotes, since the two-byte
        // escape would need the closing quote's place.
        if (used + pieceLength > limit) break;
        std::memcpy(out + used, piece, pieceLength);
        used += pieceLength;
        text.remove_prefix(consumed);
    }
    out[used++] = '"';
    return used;
}

void CrashReporterLogRing::Push(LogLevel level, std::string_view message) {
    const uint64_t index = pushed_.load(std::memory_order_relaxed);
    // The count never wraps back to zero, only the slot index does: push number 200 (from 0)
    // overwrites slot 0.
    Slot& slot = slots_[index % kCapacity];
    // Emptied first: a reader that comes in meanwhile sees an empty line, never a torn one
    // passed off as whole.
    slot.length.store(0, std::memory_order_release);
    char line[kLineBytes];
    const char* name = LogLevelName(level);
    size_t prefix = 0;
    line[prefix++] = '[';
    for (const char* c = name; *c && prefix < 16; ++c) line[prefix++] = *c;
    line[prefix++] = ']';
    line[prefix++] = ' ';
    // This cut may split a character, but encoding never shortens text and the quotes take two
    // bytes, so EncodeJsonString stops before reaching the split.
    const size_t body = std::min(message.size(), sizeof line - prefix);
    std::memcpy(line + prefix, message.data(), body);
    const size_t length =
        EncodeJsonString(std::string_view(line, prefix + body), slot.text, kLineBytes);
    slot.length.store(static_cast<uint32_t>(length), std::memory_order_release);
    pushed_.store(index + 1, std::memory_order_release);
}

size_t CrashReporterLogRing::Size() const {
    const uint64_t pushed = pushed_.load(std::memory_order_acquire);
    return pushed < kCapacity ? static_cast<size_t>(pushed) : kCapacity;
}

std::string_view CrashReporterLogRing::Encoded(size_t i) const {
    const uint64_t pushed = pushed_.load(std::memory_order_acquire);
    const uint64_t first = pushed < kCapacity ? 0 : pushed - kCapacity;
    const Slot& slot = slots_[(first + i) % kCapacity];
    const uint32_t length = slot.length.load(std::memory_order_acquire);
    // A slot being rewritten has length 0; an empty literal keeps the surrounding JSON valid.
    if (length == 0) return "\"\"";
    return std::string_view(slot.text, length);
}

}  // namespace dh::engine
