#pragma once
// One card-mode frame: a WebSocket binary message of an 11-byte head (length of what follows
// it, 4 reserved bytes, the 16-bit message id, a flag byte; big-endian) and a protobuf payload.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dh::devserver {

inline constexpr size_t kCardFrameHead = 11;

struct CardFrame {
    uint16_t id = 0;
    std::string payload;
};

std::string EncodeCardFrame(uint16_t id, std::string_view payload);
// The frame of a message; nullopt when it is shorter than the head or its length field does
// not match its size.
std::optional<CardFrame> DecodeCardFrame(std::string_view message);

}  // namespace dh::devserver
