#include "config/PackagedTableParser.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/StringHelper.h"

namespace dh {
namespace {

std::string_view TrimSpaces(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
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
std::string_view NextRecord(std::string_view text, size_t& pos) {
    const char* begin = text.data() + pos;
    const size_t left = text.size() - pos;
    const void* lf = std::memchr(begin, '\n', left);
    size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
    if (const void* cr = std::memchr(begin, '\r', length))
        length = static_cast<size_t>(static_cast<const char*>(cr) - begin);
    pos += length;
    if (pos < text.size()) {
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
        ++pos;
    }
    return std::string_view(begin, length);
}

// The first ';' in [p, end), or end; eight bytes at a time.
static_assert(std::endian::native == std::endian::little,
              "the byte scan reads words little-endian");
const char* FindSemicolon(const char* p, const char* end) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    constexpr uint64_t kSemis = kOnes * static_cast<uint8_t>(';');
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        const uint64_t x = word ^ kSemis;
        const uint64_t found = (x - kOnes) & ~x & kHighs;
        if (found) return p + (std::countr_zero(found) >> 3);  // little-endian byte order
    }
    while (p < end && *p != ';') ++p;
    return p;
}

// Calls fn(index, field) for each trimmed field until fn returns false.
template <class Fn>
void ForEachField(std::string_view record, Fn fn) {
    const char* p = record.data();
    const char* const end = p + record.size();
    for (size_t i = 0;; ++i) {
        const char* semi = FindSemicolon(p, end);
        if (!fn(i, TrimSpaces(std::string_view(p, static_cast<size_t>(semi - p)))) || semi == end)
            return;
        p = semi + 1;
    }
}

}  // namespace

std::optional<std::string> PackagedTableParser::Parse(std::string_view text, ColumnIndex& idxDic,
                                                      const RowHandler& onRow) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string> row;
    int32_t recordNumber = 0;
    int32_t line = 0;
    for (size_t pos = 0; pos < text.size();) {
        std::string_view record = NextRecord(text, pos);
        ++line;
        if (record.size() > BufferSize && CodePoints(record) > BufferSize)
            return StringHelper::Format_NoGC("CSV line #{1} length exceedes buffer size ({0})",
                                             BufferSize, line);
        if (IsBlank(record)) continue;
        const int32_t number = recordNumber++;
        if (number == 0) continue;
        if (number == 1) {
            size_t count = 0;
            ForEachField(record, [&](size_t i, std::string_view key) {
                idxDic.try_emplace(std::string(key), static_cast<int32_t>(i));
                count = i + 1;
                return true;
            });
            row.assign(count, std::string());
            continue;
        }
        size_t filled = 0;
        ForEachField(record, [&](size_t i, std::string_view field) {
            if (i >= row.size()) return false;
            row[i].assign(field.data(), field.size());
            filled = i + 1;
            return true;
        });
        for (size_t i = filled; i < row.size(); ++i) row[i].clear();
        onRow(row, line);
    }
    return std::nullopt;
}

}  // namespace dh
