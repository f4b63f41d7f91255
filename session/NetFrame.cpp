/*
 * Converts between a message id with its payload and the byte string sent over the connection.
 * Building and reading share the fixed header layout, so a change to a field's width or position
 * must be made on both sides.
 */
#include "session/NetFrame.h"

namespace dh {
namespace {

void AppendBigEndian(std::string& out, uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The caller must have checked for at least 10 bytes. The casts to uint8_t keep a byte such as
// 0xFF from being sign-extended into the id.
uint16_t ReadId(std::string_view frame) {
    return static_cast<uint16_t>((static_cast<uint8_t>(frame[8]) << 8) |
                                 static_cast<uint8_t>(frame[9]));
}

}  // namespace

std::string NetFrame::Build(uint16_t msgID, std::string_view payload) {
    std::string frame;
    frame.reserve(kHeaderSize + payload.size());
    // The length counts what follows its own field: reserved 4, id 2, flag 1 and the payload. A
    // 5-byte payload gives length 12 in a 16-byte frame.
    AppendBigEndian(frame, payload.size() + 7, 4);
    AppendBigEndian(frame, 0, 4);
    AppendBigEndian(frame, msgID, 2);
    AppendBigEndian(frame, 0, 1);
    frame.append(payload);
    return frame;
}

NetFrame NetFrame::Read(std::string_view bytes) {
    constexpr size_t kIdEnd = 10;  // length (4), reserved (4), message id (2)
    NetFrame frame;
    if (bytes.size() < kIdEnd) return frame;
    frame.msgID = ReadId(bytes);
    if (bytes.size() > kHeaderSize) frame.payload.assign(bytes.substr(kHeaderSize));
    return frame;
}

std::string NetFrame::HexPreview(std::string_view bytes, size_t limit) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const size_t shown = bytes.size() < limit ? bytes.size() : limit;
    std::string text;
    text.reserve(shown * 3 + 4);
    for (size_t i = 0; i < shown; ++i) {
        if (i) text.push_back(' ');
        const auto b = static_cast<uint8_t>(bytes[i]);
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    if (shown < bytes.size()) text += " ...";
    return text;
}

}  // namespace dh
