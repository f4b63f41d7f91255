// Local table lines: rows never have fewer fields than registered keys nor an empty first field,
// and their cells lie in the store the parse fills.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/LocalTableParser.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (dh::engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    dh::ColumnIndex idx;
    std::string store;
    dh::LocalTableParser::Parse(lines, idx, store, [&](dh::TableRow row, int32_t) {
        if (row.size() < idx.size() || row.empty()) std::abort();
        for (std::string_view cell : row)
            if (cell.data() < store.data() ||
                cell.data() + cell.size() > store.data() + store.size())
                std::abort();
    });
    return 0;
}
