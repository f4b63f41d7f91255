/*
 * Encodes and decodes tagged binary fields without knowing any message's schema. The writer
 * appends each field to one growing byte string, and nested messages or packed lists are built in
 * a writer of their own first because their length precedes them. On the reading side ParseProto
 * splits a payload into fields, and the Read functions then search that list by number and check
 * the wire type. Parsed byte fields are views into the input, so that buffer must outlive the
 * field list.
 */
#include "devserver/cardmode/ProtoWire.h"

namespace dh::devserver {
namespace {

constexpr int kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5;
constexpr uint64_t kMaxFieldNumber = (uint64_t{1} << 29) - 1;

// Collects seven bits per byte, lowest group first, until a byte has its top bit clear: AC 02
// gives 44 + (2 << 7) = 300. It fails when the data ends early or a tenth byte still asks for
// more.
bool ReadVarint(std::string_view data, size_t& at, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= data.size()) return false;
        const auto byte = static_cast<uint8_t>(data[at++]);
        value |= uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

bool ReadFixed(std::string_view data, size_t& at, int bytes, uint64_t& value) {
    // Subtracting from the size cannot wrap because `at` never passes the end.
    if (data.size() - at < static_cast<size_t>(bytes)) return false;
    value = 0;
    // The bytes are little-endian, so the loop starts from the last one and shifts it upwards.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(data[at + i]);
    at += bytes;
    return true;
}

bool ReadField(std::string_view data, size_t& at, ProtoField& field) {
    uint64_t key = 0;
    if (!ReadVarint(data, at, key)) return false;
    // The key holds the number above three bits of wire type: key 8 is field 1 as a varint. The
    // range check also ensures the number fits an int.
    if ((key >> 3) == 0 || (key >> 3) > kMaxFieldNumber) return false;
    field.number = static_cast<int>(key >> 3);
    field.wireType = static_cast<int>(key & 7);
    switch (field.wireType) {
        case kVarint:
            return ReadVarint(data, at, field.varint);
        case kFixed64:
            return ReadFixed(data, at, 8, field.varint);
        case kFixed32:
            return ReadFixed(data, at, 4, field.varint);
        case kLengthDelimited: {
            uint64_t length = 0;
            // Comparing with the bytes that remain, rather than adding the length to `at`, keeps a
            // huge length from overflowing.
            if (!ReadVarint(data, at, length) || length > data.size() - at) return false;
            field.bytes = data.substr(at, length);
            at += length;
            return true;
        }
        default:
            return false;  // groups and reserved wire types
    }
}

}  // namespace

void ProtoWriter::Tag(int field, int wireType) {
    Varint((static_cast<uint64_t>(field) << 3) | static_cast<uint64_t>(wireType));
}

void ProtoWriter::Varint(uint64_t value) {
    while (value >= 0x80) {
        bytes_.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    bytes_.push_back(static_cast<char>(value));
}

void ProtoWriter::Int(int field, int64_t value) {
    if (value == 0) return;
    Tag(field, kVarint);
    // A negative value becomes its 64-bit two's complement and so takes ten bytes.
    Varint(static_cast<uint64_t>(value));
}

void ProtoWriter::String(int field, std::string_view value) {
    if (value.empty()) return;
    Tag(field, kLengthDelimited);
    Varint(value.size());
    bytes_.append(value);
}

void ProtoWriter::Message(int field, const ProtoWriter& nested) {
    Tag(field, kLengthDelimited);
    Varint(nested.bytes_.size());
    bytes_.append(nested.bytes_);
}

void ProtoWriter::PackedInts(int field, const std::vector<int32_t>& values) {
    // Message writes even an empty body, so an empty list has to stop here to be left out.
    if (values.empty()) return;
    ProtoWriter packed;
    // Widening through int64_t extends the sign, as protobuf encodes a negative int32;
    // ReadRepeatedInts cuts it back to 32 bits.
    for (int32_t v : values) packed.Varint(static_cast<uint64_t>(static_cast<int64_t>(v)));
    Message(field, packed);
}

bool ParseProto(std::string_view data, std::vector<ProtoField>& fields) {
    fields.clear();
    // ReadField consumes at least one byte when it succeeds, so the loop ends.
    for (size_t at = 0; at < data.size();) {
        ProtoField field;
        if (!ReadField(data, at, field)) return false;
        fields.push_back(field);
    }
    return true;
}

bool ReadRepeatedInts(const std::vector<ProtoField>& fields, int number,
                      std::vector<int32_t>& values) {
    values.clear();
    // Packed and single entries may be mixed; their values are appended in the order they arrive.
    for (const ProtoField& field : fields) {
        if (field.number != number) continue;
        if (field.wireType == kVarint) {
            values.push_back(static_cast<int32_t>(field.varint));
        } else if (field.wireType == kLengthDelimited) {
            for (size_t at = 0; at < field.bytes.size();) {
                uint64_t value = 0;
                if (!ReadVarint(field.bytes, at, value)) return false;
                values.push_back(static_cast<int32_t>(value));
            }
        } else {
            return false;
        }
    }
    return true;
}

bool ReadInt(const std::vector<ProtoField>& fields, int number, int64_t& value) {
    value = 0;
    for (const ProtoField& field : fields) {
        if (field.number != number) continue;
        // A wrong type fails even if an earlier occurrence was valid.
        if (field.wireType != kVarint) return false;
        value = static_cast<int64_t>(field.varint);
    }
    return true;
}

bool ReadString(const std::vector<ProtoField>& fields, int number, std::string& value) {
    value.clear();
    for (const ProtoField& field : fields) {
        if (field.number != number) continue;
        if (field.wireType != kLengthDelimited) return false;
        value.assign(field.bytes);
    }
    return true;
}

}  // namespace dh::devserver
