#pragma once
// The column keys of a table's header row and the row hand-off shared by both reading modes.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dh {

struct ColumnKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// Column key -> zero-based column index (the reader's idxDic).
using ColumnIndex = std::unordered_map<std::string, int32_t, ColumnKeyHash, std::equal_to<>>;

// The cells of one data row. They point into the text being parsed and are valid only during
// the row's hand-off: a row parser copies what it keeps.
using TableRow = std::span<const std::string_view>;

// One data row and the line of the file it came from (counted from 1).
using RowHandler = std::function<void(TableRow row, int32_t line)>;

}  // namespace dh
