#pragma once
// The protobuf wire format, by hand, for the card-mode server: a writer for the answers and a
// strict reader for the requests (a malformed payload is refused, unknown fields are skipped).
// The server reads and writes only a few small messages, so it needs no generated classes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dh::devserver {

class ProtoWriter {
  public:
    // Scalars are left out when zero (proto3 defaults).
    void Int(int field, int64_t value);
    void Bool(int field, bool value) { Int(field, value ? 1 : 0); }
    void String(int field, std::string_view value);
    // A nested message is always written, even when empty.
    void Message(int field, const ProtoWriter& nested);
    void PackedInts(int field, const std::vector<int32_t>& values);
    const std::string& Bytes() const { return bytes_; }

  private:
    void Tag(int field, int wireType);
    void Varint(uint64_t value);
    std::string bytes_;
};

struct ProtoField {
    int number = 0;
    int wireType = 0;
    uint64_t varint = 0;     // wire type 0 (and fixed 1, 5)
    std::string_view bytes;  // wire type 2
};

// Every field of a message in order; false when the bytes are not a well-formed message.
bool ParseProto(std::string_view data, std::vector<ProtoField>& fields);
// The int32 values of a repeated field, packed or not; false when one is malformed.
bool ReadRepeatedInts(const std::vector<ProtoField>& fields, int number,
                      std::vector<int32_t>& values);
// The last value of a scalar field (0, "" or false when absent); false for a wrong wire type.
bool ReadInt(const std::vector<ProtoField>& fields, int number, int64_t& value);
bool ReadString(const std::vector<ProtoField>& fields, int number, std::string& value);

}  // namespace dh::devserver
