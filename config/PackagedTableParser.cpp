#include "config/PackagedTableParser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One bit for every byte among the 16 at `w` that is ';' (`semis`) or a line end (`ends`: LF,
// and CR when the text holds any). Bytes at `limit` (the end of the text) and beyond count as
// neither and are never read.
struct Matches {
    uint32_t semis;
    uint32_t ends;
};

// What the text holds: its LF count, and whether it has any CR at all (most table files do not).
struct Shape {
    size_t lineEnds = 0;
    bool hasCR = false;
};

#if defined(__SSE2__)
Shape Measure(std::string_view text) {
    Shape shape;
    const char* p = text.data();
    const char* const end = p + text.size();
    __m128i crs = _mm_setzero_si128();
    while (end - p >= 16) {
        // Per-byte LF counts (a match is -1, subtracted), summed before a byte can overflow.
        __m128i lfs = _mm_setzero_si128();
        for (int n = 0; n < 255 && end - p >= 16; ++n, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
            crs = _mm_or_si128(crs, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
        }
        const __m128i sums = _mm_sad_epu8(lfs, _mm_setzero_si128());
        shape.lineEnds += static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
                          static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    shape.hasCR = _mm_movemask_epi8(crs) != 0;
    for (; p < end; ++p) {
        shape.lineEnds += *p == '\n';
        shape.hasCR |= *p == '\r';
    }
    return shape;
}

[[gnu::always_inline]] inline Matches Match16(const char* w, const char* limit, bool hasCR) {
    __m128i v;
    if (limit - w >= 16) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    } else {  // the text's last bytes
        alignas(16) char tail[16] = {};
        std::memcpy(tail, w, static_cast<size_t>(limit - w));
        v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    }
    __m128i ends = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    if (hasCR) ends = _mm_or_si128(ends, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    Matches m{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')))),
              static_cast<uint32_t>(_mm_movemask_epi8(ends))};
    if (limit - w < 16) {
        const uint32_t inside = (uint32_t{1} << (limit - w)) - 1;
        m.semis &= inside;
        m.ends &= inside;
    }
    return m;
}
#else
// Without SSE2: the same, one byte at a time.
Shape Measure(std::string_view text) {
    Shape shape;
    for (char c : text) {
        shape.lineEnds += c == '\n';
        shape.hasCR |= c == '\r';
    }
    return shape;
}

Matches Match16(const char* w, const char* limit, bool hasCR) {
    Matches m{0, 0};
    const ptrdiff_t n = std::min<ptrdiff_t>(16, limit - w);
    for (ptrdiff_t i = 0; i < n; ++i) {
        m.semis |= uint32_t{w[i] == ';'} << i;
        m.ends |= uint32_t{w[i] == '\n' || (hasCR && w[i] == '\r')} << i;
    }
    return m;
}
#endif

// One record from `pos` in a single pass that finds its ';' and its line end together: calls
// fn(index, field) for every trimmed field, sets `pos` after the line end (LF, CR or CR LF)
// and returns the record without its line end.
template <class Fn>
std::string_view ScanRecord(std::string_view text, size_t& pos, bool hasCR, Fn fn) {
    const char* const begin = text.data() + pos;
    const char* const limit = text.data() + text.size();
    const char* fieldStart = begin;
    const char* end = limit;
    size_t i = 0;
    for (const char* w = begin; w < limit; w += 16) {
        Matches m = Match16(w, limit, hasCR);
        if (m.ends) {
            const int at = std::countr_zero(m.ends);
            end = w + at;
            m.semis &= (uint32_t{1} << at) - 1;
        }
        for (; m.semis; m.semis &= m.semis - 1) {
            const char* semi = w + std::countr_zero(m.semis);
            fn(i++,
               TrimSpaces(std::string_view(fieldStart, static_cast<size_t>(semi - fieldStart))));
            fieldStart = semi + 1;
        }
        if (m.ends) break;
    }
    fn(i, TrimSpaces(std::string_view(fieldStart, static_cast<size_t>(end - fieldStart))));
    pos = static_cast<size_t>(end - text.data());
    if (end < limit) pos += (*end == '\r' && end + 1 < limit && end[1] == '\n') ? 2 : 1;
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

}  // namespace

std::optional<std::string> PackagedTableParser::Parse(std::string_view text, ColumnIndex& idxDic,
                                                      const RowHandler& onRow, size_t* lineEnds) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const Shape shape = Measure(text);
    if (lineEnds) *lineEnds = shape.lineEnds;
    const bool hasCR = shape.hasCR;
    std::vector<std::string_view> row;
    std::vector<std::string_view> keys;
    int32_t recordNumber = 0;
    int32_t line = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t fields = 0;
        std::string_view record;
        if (recordNumber == 1) {  // the header (blank records before it do not count)
            keys.clear();
            record = ScanRecord(text, pos, hasCR,
                                [&](size_t, std::string_view key) { keys.push_back(key); });
            fields = keys.size();
        } else if (recordNumber == 0) {
            record =
                ScanRecord(text, pos, hasCR, [&](size_t i, std::string_view) { fields = i + 1; });
        } else {
            record = ScanRecord(text, pos, hasCR, [&](size_t i, std::string_view field) {
                if (i < row.size()) row[i] = field;
                fields = i + 1;
            });
        }
        ++line;
        // Named by its record number from 1, blank lines not counted.
        if (record.size() > BufferSize && CodePoints(record) > BufferSize)
            return StringHelper::Format_NoGC("CSV line #{1} length exceedes buffer size ({0})",
                                             BufferSize, recordNumber + 1);
        if (fields == 1 && IsBlank(record)) continue;
        const int32_t number = recordNumber++;
        if (number == 0) continue;
        if (number == 1) {
            for (size_t i = 0; i < keys.size(); ++i)
                idxDic.try_emplace(std::string(keys[i]), static_cast<int32_t>(i));
            row.assign(keys.size(), std::string_view());
            continue;
        }
        for (size_t i = fields; i < row.size(); ++i) row[i] = std::string_view();
        onRow(row, line);
    }
    return std::nullopt;
}

}  // namespace dh
