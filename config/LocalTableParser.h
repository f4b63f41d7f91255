#pragma once
// The line-based reading of local table files (a development facility): every line is split on
// ';' with a pooled splitter, fields are not trimmed but un-quoted, and an empty line is skipped
// while still counting as a line (so an empty line before the header shifts it).
#include <span>
#include <string>

#include "config/ColumnIndex.h"

namespace dh {

class LocalTableParser {
  public:
    // Line 0 is ignored, line 1 is the header (empty cells are not registered; a repeated key
    // keeps its first position and is reported), later lines are data rows. A data line with
    // fewer fields than registered keys, or with an empty first field, is skipped. `onRow` gets
    // exactly the line's fields, un-quoted into `store` (replaced; reserved once for all lines,
    // so that the fields stay in place): the rows' cells view it.
    static void Parse(std::span<const std::string> lines, ColumnIndex& idxDic, std::string& store,
                      const RowHandler& onRow);

    // A field of two or more characters loses a pair of surrounding double quotes; then every
    // doubled double quote becomes one and every backslash-n becomes a line break.
    static void Unquote(std::string& field);
};

}  // namespace dh
