// Packaged table text: the reader's rows must equal those of a plain byte-by-byte reference
// reading of the same rules (every data row has exactly the header's field count, fields are
// trimmed of spaces, no row follows a record that was too long).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/PackagedTableParser.h"
#include "engine/core/Log.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::vector<std::string> Split(std::string_view record) {
    std::vector<std::string> fields(1);
    for (char c : record) {
        if (c == ';')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    for (auto& f : fields) f = std::string(Trim(f));
    return fields;
}

size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The rows the rules give, and whether a too-long record stopped the reading.
Rows Reference(std::string_view text, bool& stopped) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Rows rows;
    size_t width = 0;
    int number = 0;
    stopped = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        std::string_view record = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) {
            if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
            ++pos;
        }
        if (CodePoints(record) > dh::PackagedTableParser::BufferSize) {
            stopped = true;
            return rows;
        }
        if (Trim(record).empty()) continue;
        const int n = number++;
        if (n == 0) continue;
        std::vector<std::string> fields = Split(record);
        if (n == 1) {
            width = fields.size();
            continue;
        }
        fields.resize(width);
        rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (dh::engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    dh::ColumnIndex idx;
    Rows rows;
    auto error = dh::PackagedTableParser::Parse(text, idx, [&](dh::TableRow row, int32_t line) {
        if (line < 3) std::abort();
        rows.emplace_back(row.begin(), row.end());
    });
    bool stopped = false;
    if (Reference(text, stopped) != rows || stopped != error.has_value()) std::abort();
    for (const auto& [key, index] : idx)
        if (index < 0 || key.find(';') != std::string::npos) std::abort();
    return 0;
}
