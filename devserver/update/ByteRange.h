#pragma once
// The byte range a "Range" request header asks of a file.
#include <cstdint>
#include <string_view>

namespace dh::devserver {

struct ByteRange {
    uint64_t first = 0;
    uint64_t length = 0;
};

enum class RangeAnswer {
    Whole,         // no usable single range: send the whole file (200)
    Part,          // send `range` (206)
    Unsatisfiable  // the range starts past the end (416)
};

// One byte range of "bytes=a-b", "bytes=a-" or "bytes=-n" against a file of `size` bytes; the end
// is clamped to the file. Anything else (several ranges, other units, bad syntax) is ignored and
// the whole file is sent, as a server may always do.
RangeAnswer ParseRange(std::string_view header, uint64_t size, ByteRange& range);

}  // namespace dh::devserver
