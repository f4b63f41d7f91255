#pragma once
// The compressed text codec offered to scripts: gzip, then standard Base64.
#include <string>
#include <string_view>

namespace dh {

class LuaZip {
  public:
    // Upper bound of a decoded text; larger output is refused rather than exhausting memory.
    static constexpr size_t MaxDecodedSize = 64u << 20;

    // One gzip member of `text` (default compression, no file name) as padded standard Base64
    // without line breaks; always begins with "H4sI".
    static std::string Encode(std::string_view text);
    // The inverse: Base64 (line breaks allowed), then one or more gzip members. False with a
    // clear `error` for bad Base64, wrong magic, a bad CRC or length, truncated or trailing
    // data; `text` is then left empty. The bytes come back exactly as they were encoded.
    static bool Decode(std::string_view base64, std::string& text, std::string& error);
};

}  // namespace dh
