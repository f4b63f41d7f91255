#pragma once
// The baseline of the table benchmarks: counts ';'- and '\n'-separated fields of a text with
// plain memchr calls, the least any table reader must do. One pass: each line end is found
// once, then each ';' of the line, searching only up to the line end.
#include <cstddef>
#include <cstring>
#include <string_view>

inline size_t MemchrFieldScan(std::string_view text) {
    size_t fields = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* const lineEnd = nl ? static_cast<const char*>(nl) : end;
        for (;;) {
            ++fields;
            const void* semi = std::memchr(p, ';', static_cast<size_t>(lineEnd - p));
            if (!semi) break;
            p = static_cast<const char*>(semi) + 1;
        }
        if (!nl) break;
        p = lineEnd + 1;
    }
    return fields;
}
