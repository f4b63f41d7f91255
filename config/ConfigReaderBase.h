#pragma once
// The part of every table reader that does not depend on the record type: the header's column
// index, the path, both reading modes, and the value parsers the row parsers use.
// ConfigReader<T> adds the record maps on top of it.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

    // The column's index; a key missing from the header is reported and yields 0.
    int32_t getIdx(std::string_view key) {
        // A row parser asks for the same keys in the same order on every row, mostly with the
        // same literals: remember the answer for each position of the row's sequence of
        // questions, by the key text's address, and compare the text on every hit.
        if (keyCursor_ < keySequence_.size()) {
            const KeyAnswer& a = keySequence_[keyCursor_];
            if (a.data == key.data() && SameText(*a.key, key)) {
                ++keyCursor_;
                return a.index;
            }
        }
        return LookUpIdx(key);
    }
    const std::string& configPath() const { return configPath_; }
    void SetPath(std::string path) { configPath_ = std::move(path); }
    const ColumnIndex& idxDic() const { return idxDic_; }
    // Empties the maps and the path; hasParse stays as it is.
    virtual void ClearConfig();

    // The packaged-mode parse of a table text: clears the column index and hands every data row
    // to parseCsv. A record too long for the buffer is reported and ends the parse.
    void ParsePackagedText(std::string_view text);
    // The local-file parse of a table file's lines.
    void ParseLocalLines(std::span<const std::string> lines);

  protected:
    ConfigReaderBase() = default;

    virtual void initConfigPath() = 0;
    virtual void parseCsv(TableRow items) = 0;

    // The cell of column `key` in `items` (empty when the row is shorter).
    std::string_view Field(TableRow items, std::string_view key) {
        const size_t idx = static_cast<size_t>(getIdx(key));
        return idx < items.size() ? items[idx] : std::string_view();
    }

    // Logs that the current row is rejected, naming the table, the row and the value.
    void RejectRow(std::string_view reason, std::string_view value) const;
    int32_t currentLine() const { return currentLine_; }
    // About how many records the text being parsed holds (its line count).
    size_t expectedRecords() const { return expectedRecords_; }

    static std::vector<int32_t> GetInts(std::string_view text, char split);
    static std::vector<std::string> GetStrings(std::string_view text, char split);
    static std::vector<float> GetFloats(std::string_view text);
    static std::vector<bool> GetBooleans(std::string_view text);
    static std::optional<std::vector<ArrayListItem>> GetArrayList(std::string_view text);
    void ParseStr(std::string_view text, std::vector<int32_t>& list) const;
    void ParseStr(std::string_view text, std::vector<float>& list) const;

    // Lenient cell values: text that is not a number gives 0.
    static int32_t ParseInt(std::string_view text) {
        int32_t v = 0;
        return TryParseInt(text, v) ? v : 0;
    }
    static float ParseFloat(std::string_view text) {
        float v = 0;
        return TryParseFloat(text, v) ? v : 0.0f;
    }
    // Strict integer parsing (surrounding white space and a sign allowed).
    static bool TryParseInt(std::string_view text, int32_t& value);
    static bool TryParseFloat(std::string_view text, float& value);
    // Every piece of `text` split on `split` as a strict integer; false at the first bad piece
    // (stored in `bad`). Empty text gives an empty list.
    static bool TryParseInts(std::string_view text, char split, std::vector<int32_t>& values,
                             std::string& bad);

  private:
    engine::Routine PackagedRead();
    void ReportBadElement(std::string_view text) const;

    // A remembered answer: the asked key's address, the header key it matched, its index.
    struct KeyAnswer {
        const char* data = nullptr;
        const std::string* key = nullptr;  // header keys stay put until the index is cleared
        int32_t index = 0;
    };
    static constexpr size_t MaxKeySequence = 256;
    // Column keys are short: compare them with at most two overlapping loads per side
    // instead of a call to memcmp.
    static bool SameText(const std::string& a, std::string_view b) {
        const size_t n = b.size();
        if (a.size() != n) return false;
        const char* x = a.data();
        const char* y = b.data();
        if (n >= 8) {
            if (n > 16) return std::memcmp(x, y, n) == 0;
            return Load<uint64_t>(x) == Load<uint64_t>(y) &&
                   Load<uint64_t>(x + n - 8) == Load<uint64_t>(y + n - 8);
        }
        if (n >= 4)
            return Load<uint32_t>(x) == Load<uint32_t>(y) &&
                   Load<uint32_t>(x + n - 4) == Load<uint32_t>(y + n - 4);
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }
    template <class W>
    static W Load(const char* p) {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    int32_t LookUpIdx(std::string_view key);
    void ParseRow(TableRow row, int32_t line);
    void ClearIndex();

    std::vector<KeyAnswer> keySequence_;
    size_t keyCursor_ = 0;
    ColumnIndex idxDic_;
    std::string configPath_;
    bool hasParse_ = false;
    bool loading_ = false;
    int32_t currentLine_ = 0;
    size_t expectedRecords_ = 0;
};

}  // namespace dh
