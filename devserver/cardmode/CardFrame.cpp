/*
 * Converts between a card frame and its bytes on the wire, with all numbers big-endian. Decoding
 * checks only the length; the reserved bytes and the flag are ignored.
 */
#include "devserver/cardmode/CardFrame.h"

namespace dh::devserver {
namespace {

void PutBigEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t GetBigEndian(std::string_view in, size_t at, int bytes) {
    uint64_t value = 0;
    // Without the cast a byte of 0x80 or more could be sign-extended and overwrite the higher
    // bits.
    for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<uint8_t>(in[at + i]);
    return value;
}

}  // namespace

std::string EncodeCardFrame(uint16_t id, std::string_view payload) {
    std::string frame;
    frame.reserve(kCardFrameHead + payload.size());
    // The length leaves out its own 4 bytes: 4 reserved + 2 id + 1 flag make 7, so a 3-byte
    // payload gives 10 in a 14-byte message.
    PutBigEndian(frame, payload.size() + 7, 4);
    PutBigEndian(frame, 0, 4);
    PutBigEndian(frame, id, 2);
    frame.push_back(0);
    frame.append(payload);
    return frame;
}

std::optional<CardFrame> DecodeCardFrame(std::string_view message) {
    if (message.size() < kCardFrameHead) return std::nullopt;
    if (GetBigEndian(message, 0, 4) != message.size() - 4) return std::nullopt;
    CardFrame frame;
    frame.id = static_cast<uint16_t>(GetBigEndian(message, 8, 2));
    frame.payload.assign(message.substr(kCardFrameHead));
    return frame;
}

}  // namespace dh::devserver
