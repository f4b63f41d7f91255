// Parses arbitrary "Range" headers against file sizes taken from the input; a range that is
// answered must lie inside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "devserver/update/ByteRange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    uint64_t fileSize = 0;
    std::memcpy(&fileSize, data, 8);
    fileSize %= uint64_t{1} << 40;
    const std::string_view header(reinterpret_cast<const char*>(data + 8), size - 8);
    dh::devserver::ByteRange range;
    if (dh::devserver::ParseRange(header, fileSize, range) == dh::devserver::RangeAnswer::Part) {
        if (range.length == 0 || range.first >= fileSize || range.length > fileSize - range.first)
            std::abort();
    }
    return 0;
}
