#include "config/PackagedTableParser.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/StringHelper.h"

namespace dh {
namespace {

std::string_view TrimSpacesSlow(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// Called for every field: kept inline so that the common untrimmed field costs two compares.
[[gnu::always_inline]] inline std::string_view TrimSpaces(std::string_view s) {
    if (s.empty() || (s.front() != ' ' && s.back() != ' ')) return s;  // the common case
    return TrimSpacesSlow(s);
}

size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool IsBlank(std::string_view record) {
    return TrimSpaces(record).empty();
}

// The record starting at `pos` (without its line end) and the position after its line end.
// `hasCR` tells whether the text holds any CR at all; most table files do not.
std::string_view NextRecord(std::string_view text, size_t& pos, bool hasCR) {
    const char* begin = text.data() + pos;
    const size_t left = text.size() - pos;
    const void* lf = std::memchr(begin, '\n', left);
    size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
    if (hasCR) {
        if (const void* cr = std::memchr(begin, '\r', length))
            length = static_cast<size_t>(static_cast<const char*>(cr) - begin);
    }
    pos += length;
    if (pos < text.size()) {
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
        ++pos;
    }
    return std::string_view(begin, length);
}

// One bit (the high bit of its byte) for every ';' among the eight bytes at `w`, none for the
// bytes at `end` and after. The load may read on up to `limit` (the end of the whole text), so
// that a record's last bytes need no byte loop; nothing beyond `limit` is read.
static_assert(std::endian::native == std::endian::little,
              "the byte scan reads words little-endian");
uint64_t SemicolonMask(const char* w, const char* end, const char* limit) {
    constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t kSemis = 0x0101010101010101ull * static_cast<uint8_t>(';');
    uint64_t word = 0;
    if (limit - w >= 8)
        std::memcpy(&word, w, 8);
    else
        std::memcpy(&word, w, static_cast<size_t>(limit - w));  // the text's last bytes
    const uint64_t x = word ^ kSemis;                           // a zero byte where there is a ';'
    // Exact per byte (no borrow from one byte into the next).
    uint64_t mask = ~(((x & kLows) + kLows) | x | kLows);
    if (end - w < 8) mask &= (uint64_t{1} << (8 * (end - w))) - 1;
    return mask;
}

// Calls fn(index, field) for each trimmed field until fn returns false. The separators are
// found eight bytes at a time, every ';' of a word in turn.
template <class Fn>
void ForEachField(std::string_view record, const char* limit, Fn fn) {
    const char* const end = record.data() + record.size();
    const char* fieldStart = record.data();
    size_t i = 0;
    for (const char* w = record.data(); w < end; w += 8) {
        for (uint64_t mask = SemicolonMask(w, end, limit); mask; mask &= mask - 1) {
            const char* semi = w + (std::countr_zero(mask) >> 3);
            if (!fn(i++, TrimSpaces(
                             std::string_view(fieldStart, static_cast<size_t>(semi - fieldStart)))))
                return;
            fieldStart = semi + 1;
        }
    }
    fn(i, TrimSpaces(std::string_view(fieldStart, static_cast<size_t>(end - fieldStart))));
}

}  // namespace

std::optional<std::string> PackagedTableParser::Parse(std::string_view text, ColumnIndex& idxDic,
                                                      const RowHandler& onRow) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const char* const limit = text.data() + text.size();
    const bool hasCR = std::memchr(text.data(), '\r', text.size()) != nullptr;
    std::vector<std::string_view> row;
    int32_t recordNumber = 0;
    int32_t line = 0;
    for (size_t pos = 0; pos < text.size();) {
        std::string_view record = NextRecord(text, pos, hasCR);
        ++line;
        // Named by its record number from 1, blank lines not counted.
        if (record.size() > BufferSize && CodePoints(record) > BufferSize)
            return StringHelper::Format_NoGC("CSV line #{1} length exceedes buffer size ({0})",
                                             BufferSize, recordNumber + 1);
        if (IsBlank(record)) continue;
        const int32_t number = recordNumber++;
        if (number == 0) continue;
        if (number == 1) {
            size_t count = 0;
            ForEachField(record, limit, [&](size_t i, std::string_view key) {
                idxDic.try_emplace(std::string(key), static_cast<int32_t>(i));
                count = i + 1;
                return true;
            });
            row.assign(count, std::string_view());
            continue;
        }
        size_t filled = 0;
        ForEachField(record, limit, [&](size_t i, std::string_view field) {
            if (i >= row.size()) return false;
            row[i] = field;
            filled = i + 1;
            return true;
        });
        for (size_t i = filled; i < row.size(); ++i) row[i] = std::string_view();
        onRow(row, line);
    }
    return std::nullopt;
}

}  // namespace dh
