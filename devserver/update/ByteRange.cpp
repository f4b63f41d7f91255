#include "devserver/update/ByteRange.h"

#include <algorithm>
#include <charconv>

namespace dh::devserver {
namespace {

bool ParseNumber(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

RangeAnswer ParseRange(std::string_view header, uint64_t size, ByteRange& range) {
    constexpr std::string_view kUnit = "bytes=";
    if (header.substr(0, kUnit.size()) != kUnit) return RangeAnswer::Whole;
    const std::string_view ranges = TrimSpaces(header.substr(kUnit.size()));
    const size_t dash = ranges.find('-');
    if (dash == std::string_view::npos || ranges.find(',') != std::string_view::npos)
        return RangeAnswer::Whole;
    const std::string_view a = ranges.substr(0, dash), b = ranges.substr(dash + 1);
    uint64_t first = 0, last = 0;
    if (a.empty()) {  // the last n bytes
        if (!ParseNumber(b, last)) return RangeAnswer::Whole;
        if (last == 0 || size == 0) return RangeAnswer::Unsatisfiable;
        range.length = std::min(last, size);
        range.first = size - range.length;
        return RangeAnswer::Part;
    }
    if (!ParseNumber(a, first)) return RangeAnswer::Whole;
    if (b.empty()) {
        last = UINT64_MAX;
    } else if (!ParseNumber(b, last) || last < first) {
        return RangeAnswer::Whole;
    }
    if (first >= size) return RangeAnswer::Unsatisfiable;
    last = std::min(last, size - 1);
    range.first = first;
    range.length = last - first + 1;
    return RangeAnswer::Part;
}

}  // namespace dh::devserver
