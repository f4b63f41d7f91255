// Packaged table text: every data row must have exactly the header's field count, and no row
// may follow a record that was too long.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/PackagedTableParser.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (dh::engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    dh::ColumnIndex idx;
    size_t width = 0;
    bool first = true;
    auto error = dh::PackagedTableParser::Parse(
        text, idx, [&](std::span<const std::string> row, int32_t line) {
            if (first) width = row.size();
            first = false;
            if (row.size() != width || row.empty() || line < 3) std::abort();
            for (const std::string& cell : row)
                if (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) std::abort();
        });
    for (const auto& [key, index] : idx)
        if (index < 0 || key.find(';') != std::string::npos) std::abort();
    (void)error;
    return 0;
}
