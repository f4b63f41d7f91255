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

// Whether a "Range" header value is a list of byte ranges the server accepts at all:
// "bytes=" then "a-b" items (either number may be missing; a ≤ b when both are there; each at
// most 2^63 - 1) separated by commas, spaces or tabs allowed after a comma. An empty value is
// as if there were none. Requests with any other value are answered 416 whatever the route.
bool IsWellFormedRangeHeader(std::string_view header);

}  // namespace dh::devserver
