#pragma once
// The part of every table reader that does not depend on the record type: the header's column
// index, the path, both reading modes, and the value parsers the row parsers use.
// ConfigReader<T> adds the record maps on top of it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/CellArena.h"
#include "config/ColumnIndex.h"
#include "config/IConfigReader.h"

namespace dh {

// One element of GetArrayList: an integer or a text.
using ArrayListItem = std::variant<int32_t, std::string>;

class ConfigReaderBase : public IConfigReader {
  public:
    bool hasParse() const override { return hasParse_; }
    void SetHasParse(bool value) override { hasParse_ = value; }
    bool isLoading() const override { return loading_; }

    void loadConfig() override;
    engine::Routine loadConfigAsync(std::function<void()> callBack1) override;
    void AfterAllParse() override {}
    void AfterParse() override {}

    const std::string& configPath() const { return configPath_; }
    void SetPath(std::string path) { configPath_ = std::move(path); }
    const ColumnIndex& idxDic() const { return idxDic_; }
    // Empties the records, the text and the path; hasParse stays as it is.
    void ClearConfig();

    // The packaged-mode parse of a table text, which the table keeps for its records' text
    // cells: replaces the records, clears the column index and hands every data row to
    // parseCsv. A record too long for the buffer is reported and ends the parse.
    void ParsePackagedText(std::string text);
    // The local-file parse of a table file's lines; replaces the records the same way.
    void ParseLocalLines(std::span<const std::string> lines);

  protected:
    ConfigReaderBase() = default;

    virtual void initConfigPath() = 0;
    virtual void parseCsv(TableRow items) = 0;
    // Drops the records and everything made from them (a table's own indexes override this and
    // call on). The table's text and list storage go with them.
    virtual void ClearRecords();

    // A column the table reads, declared once by name (the table's members, in their
    // initialisers) and found on the header row when the first data row arrives.
    class Column {
        friend class ConfigReaderBase;
        explicit Column(uint32_t slot) : slot_(slot) {}
        uint32_t slot_;
    };
    Column DeclareColumn(std::string_view key) {
        columnKeys_.emplace_back(key);
        return Column(static_cast<uint32_t>(columnKeys_.size() - 1));
    }
    // The row's cell of `column` (empty when the row is shorter). A column missing from the
    // header reads the row's first cell; the first such read of a parse reports it.
    std::string_view Cell(TableRow items, Column column) {
        const size_t idx = columnAt_[column.slot_];
        if (idx < items.size()) return items[idx];
        return idx == MissingColumn ? MissingCell(items, column) : std::string_view();
    }

    // Logs that the current row is rejected, naming the table, the row and the value.
    void RejectRow(std::string_view reason, std::string_view value) const;
    int32_t currentLine() const { return currentLine_; }
    // About how many records the text being parsed holds (its line count).
    size_t expectedRecords() const { return expectedRecords_; }

    // List cells in the table's list storage, read like GetInts and GetStrings (the texts view
    // the cell, so the table's text).
    CellList<int32_t> IntList(std::string_view text, char split);
    CellList<std::string_view> TextList(std::string_view text, char split);
    // A list of `n` default values in the table's list storage, for a parser to fill.
    template <class T>
    std::span<T> NewList(size_t n) {
        return cells_.Allocate<T>(n);
    }
    // Every piece of `text` split on `split` as a strict integer; false at the first bad piece
    // (stored in `bad`). Empty text gives an empty list.
    bool TryParseInts(std::string_view text, char split, CellList<int32_t>& values,
                      std::string& bad);

    static std::vector<int32_t> GetInts(std::string_view text, char split);
    static std::vector<std::string> GetStrings(std::string_view text, char split);
    static std::vector<float> GetFloats(std::string_view text);
    static std::vector<bool> GetBooleans(std::string_view text);
    static std::optional<std::vector<ArrayListItem>> GetArrayList(std::string_view text);
    void ParseStr(std::string_view text, std::vector<int32_t>& list) const;
    void ParseStr(std::string_view text, std::vector<float>& list) const;

    // Lenient cell values: text that is not a number gives 0. The common short cells are read
    // inline; the rest go through the strict parsers.
    static int32_t ParseInt(std::string_view text) {
        int32_t v = 0;
        if (ParseShortUnsigned(text, v)) return v;
        return TryParseInt(text, v) ? v : 0;
    }
    static float ParseFloat(std::string_view text) {
        float v = 0;
        if (ParseShortDecimal(text, v)) return v;
        return TryParseFloat(text, v) ? v : 0.0f;
    }
    // Strict integer parsing (surrounding white space and a sign allowed).
    static bool TryParseInt(std::string_view text, int32_t& value);
    static bool TryParseFloat(std::string_view text, float& value);

  private:
    // Plain digits that cannot overflow, the common table cell: no trimming or sign to handle.
    static bool ParseShortUnsigned(std::string_view s, int32_t& value) {
        if (s.empty() || s.size() > 9) return false;
        int32_t v = 0;
        for (char c : s) {
            const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
            if (d > 9) return false;
            v = v * 10 + static_cast<int32_t>(d);
        }
        value = v;
        return true;
    }

    // A short decimal ("-12.5", "0.25", "3"): an optional '-', digits, optionally '.' and digits,
    // at most 7 digits in all. The digits form an integer below 2^24 and the scale is a power of
    // ten up to 10^7, both exact in single precision, so their quotient is the correctly rounded
    // value of the text, the same that from_chars gives.
    static bool ParseShortDecimal(std::string_view s, float& value) {
        static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
        const bool negative = !s.empty() && s[0] == '-';
        if (negative) s.remove_prefix(1);
        if (s.empty() || s.size() > 8) return false;
        uint32_t m = 0;
        int digits = 0;
        int fraction = -1;  // digits after the '.', -1 without one
        for (char c : s) {
            if (c == '.') {
                if (fraction >= 0 || digits == 0) return false;
                fraction = 0;
                continue;
            }
            const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
            if (d > 9) return false;
            m = m * 10 + d;
            ++digits;
            if (fraction >= 0) ++fraction;
        }
        if (digits > 7 || fraction == 0) return false;
        const float v = static_cast<float>(m) / kPowers[fraction < 0 ? 0 : fraction];
        value = negative ? -v : v;
        return true;
    }

    engine::Routine PackagedRead();
    void ReportBadElement(std::string_view text) const;
    void ResolveColumns();
    std::string_view MissingCell(TableRow items, Column column);
    void ParseRow(TableRow row, int32_t line);
    void ClearIndex();

    std::vector<std::string> columnKeys_;  // by Column slot
    static constexpr size_t MissingColumn = SIZE_MAX;
    std::vector<size_t> columnAt_;  // by Column slot: the header position or MissingColumn
    bool columnsResolved_ = false;
    ColumnIndex idxDic_;
    std::string text_;  // the text the records' cells view
    CellArena cells_;   // the records' list cells
    std::string configPath_;
    bool hasParse_ = false;
    bool loading_ = false;
    int32_t currentLine_ = 0;
    size_t expectedRecords_ = 0;
};

}  // namespace dh
