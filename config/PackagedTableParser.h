#pragma once
// The streaming CSV reader of packaged tables: ';' separates fields, there is no quoting, spaces
// (U+0020 only) around every field are dropped, records end at LF, CR or CR LF, blank records are
// skipped without counting, and a record must fit into the 32,768-character buffer.
//
// Record 1 is ignored, record 2 is the header, later records are data rows. Every data row has
// exactly the header's field count: extra fields are ignored and missing ones are empty.
#include <optional>
#include <string>
#include <string_view>

#include "config/ColumnIndex.h"

namespace dh {

class PackagedTableParser {
  public:
    // Characters a record may hold; counted in Unicode code points, line end excluded.
    static constexpr size_t BufferSize = 32768;

    // Parses `text` (UTF-8, optional byte-order mark), registering the header's keys in
    // `idxDic` and handing each data row to `onRow`. A record that does not fit into the buffer
    // stops the parse: the rows before it were delivered and its error text is returned.
    // `lineEnds`, when given, is set to the text's LF count before the first row is handed on
    // (the reader sizes its record storage from it).
    static std::optional<std::string> Parse(std::string_view text, ColumnIndex& idxDic,
                                            const RowHandler& onRow, size_t* lineEnds = nullptr);
};

}  // namespace dh
