/*
 * Reads HTTP Range header values in two separate ways. IsWellFormedRangeHeader walks a whole
 * comma-separated list and just accepts or refuses it, while ParseRange turns a single range into
 * a first byte and a length for a file of known size. Neither calls the other, so a list of two
 * ranges passes the first and is still ignored by the second.
 */
#include "devserver/update/ByteRange.h"

#include <algorithm>
#include <charconv>

namespace dh::devserver {
namespace {

bool ParseNumber(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    // from_chars stops at the first non-digit, so the check of `end` is what refuses "12x";
    // overflow shows in `ec`.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Decimal digits from the front of `text` as a number of at most 2^63 - 1; false on overflow.
// `present` tells whether there were any.
bool TakeNumber(std::string_view& text, bool& present, uint64_t& value) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    present = digits > 0;
    value = 0;
    // Only overflow can fail here, as the digits were counted first. 2^63 still fits uint64_t and
    // is refused by the last line instead.
    if (present && !ParseNumber(text.substr(0, digits), value)) return false;
    text.remove_prefix(digits);
    return value <= uint64_t(INT64_MAX);
}

}  // namespace

bool IsWellFormedRangeHeader(std::string_view header) {
    constexpr std::string_view kUnit = "bytes=";
    if (header.empty()) return true;
    if (header.substr(0, kUnit.size()) != kUnit) return false;
    std::string_view rest = header.substr(kUnit.size());
    while (true) {
        bool hasFirst = false, hasLast = false;
        uint64_t first = 0, last = 0;
        // "bytes=0-1," ends here: nothing follows the comma, so there is no '-' to find.
        if (!TakeNumber(rest, hasFirst, first) || rest.empty() || rest.front() != '-') return false;
        rest.remove_prefix(1);
        if (!TakeNumber(rest, hasLast, last) || (hasFirst && hasLast && first > last)) return false;
        if (rest.empty()) return true;
        if (rest.front() != ',') return false;
        rest.remove_prefix(1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
    }
}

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
        // "bytes=-" has no count and gives Whole, although IsWellFormedRangeHeader accepts it.
        if (!ParseNumber(b, last)) return RangeAnswer::Whole;
        if (last == 0 || size == 0) return RangeAnswer::Unsatisfiable;
        // With size 1200, "-500" gives 500 bytes from 700; with size 300 it gives all 300 from 0.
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
    // An empty file stops here whatever `first` is, so size - 1 below can't wrap round.
    if (first >= size) return RangeAnswer::Unsatisfiable;
    last = std::min(last, size - 1);
    range.first = first;
    // Both ends are inclusive: "0-99" is 100 bytes, and "100-" of 1200 has its end cut to 1199,
    // which makes 1100.
    range.length = last - first + 1;
    return RangeAnswer::Part;
}

}  // namespace dh::devserver
