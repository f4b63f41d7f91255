#pragma once
// One card-mode frame: the 11-byte header (length, reserved, message id, flag; big-endian)
// followed by the encoded message. Kept free of any networking or routine header so the
// frame reader can be fuzzed on its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dh {

struct NetFrame {
    static constexpr size_t kHeaderSize = 11;

    uint16_t msgID = 0;
    std::string payload;

    // The frame of `payload` under `msgID`: length = payload size + 7, reserved 0, flag 0.
    static std::string Build(uint16_t msgID, std::string_view payload);
    // Reads a received frame; length, reserved and flag are ignored (the length is not checked
    // against the size). A frame shorter than 10 bytes reads as id 0 with no payload; one of
    // 10 bytes as its id with no payload.
    static NetFrame Read(std::string_view bytes);
    // The first `limit` bytes as spaced hex, with " ..." when there are more.
    static std::string HexPreview(std::string_view bytes, size_t limit = 32);
};

}  // namespace dh
