#pragma once
// The baseline of the table benchmarks: counts ';'- and '\n'-separated fields of a text with
// plain memchr calls, the least any table reader must do.
#include <cstddef>
#include <cstring>
#include <string_view>

inline size_t MemchrFieldScan(std::string_view text) {
    size_t fields = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* semi = static_cast<const char*>(std::memchr(p, ';', end - p));
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* hit = semi && (!nl || semi < nl) ? semi : nl;
        ++fields;
        if (!hit) break;
        p = hit + 1;
    }
    return fields;
}
