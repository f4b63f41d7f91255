/*
 * Loads a table's text in one of two modes, finds the declared columns in its header and hands
 * each data row to the derived table's parseCsv. Local mode reads lines from a file, at once or in
 * a routine; packaged mode waits for an asset in a routine of its own. Both clear the old records
 * first, then go through ParseRow, which resolves the columns on the first row. The cell parsers
 * below turn text into numbers and lists; those that return a CellList store it in the table's
 * arena, so it lives only until the next clear.
 */
#include "config/ConfigReaderBase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "config/ConfigManager.h"
#include "config/LocalTableParser.h"
#include "config/PackagedTableParser.h"
#include "core/CoroutineManager.h"
#include "core/RecordToFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

// Calls fn(piece) for every piece of `text` split on `split`, empty pieces included. A byte
// loop: list cells are short, and a call to find per piece cost more than the search.
template <class Fn>
void ForEachPiece(std::string_view text, char split, Fn fn) {
    // "a,,b" gives "a", "" and "b". Empty text would still give one empty piece, which is why the
    // list parsers return early on it.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != split) continue;
        fn(text.substr(start, i - start));
        start = i + 1;
    }
    fn(text.substr(start));
}

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimWhite(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

// An optional '+' is allowed in front of the number; from_chars takes '-' itself.
std::string_view WithoutPlus(std::string_view s) {
    // "+5" becomes "5". A lone "+" becomes empty, which the callers reject, and "+-5" keeps its
    // plus so that from_chars refuses it instead of reading -5.
    if (!s.empty() && s[0] == '+' && (s.size() == 1 || s[1] != '-')) s.remove_prefix(1);
    return s;
}

// Pieces `text` splits into on `split`.
size_t PieceCount(std::string_view text, char split) {
    // Must match the number of calls ForEachPiece makes, because the arena lists are sized by it
    // and filled without a bounds check.
    return 1 + static_cast<size_t>(std::count(text.begin(), text.end(), split));
}

// True for empty text, so the caller tests for that separately.
bool IsDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Only `a` is lowered; `b` must already be in lower case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

void ConfigReaderBase::loadConfig() {
    if (configPath_.empty()) {
        hasParse_ = true;
        return;
    }
    ConfigManager& manager = ConfigManager::Instance();
    if (manager.IsEditorRead() && hasParse_) return;
    if (loading_) return;  // an asynchronous load is filling the table
    // Set before the read, so a missing file also counts as parsed and GetConfig does not try it
    // again on every call.
    hasParse_ = true;
    if (!manager.IsEditorRead()) return;  // packaged tables are only read asynchronously
    std::vector<std::string> lines =
        RecordToFile::Instance().ReadStringFromFile(manager.filePath() + configPath_);
    if (lines.empty()) {
        engine::Log::Info("<color=red>cant find configPath: " + configPath_ + " </color>");
        return;
    }
    ParseLocalLines(lines);
}

engine::Routine ConfigReaderBase::loadConfigAsync(std::function<void()> callBack1) {
    // Null, rather than an exception, when no shared_ptr owns the table.
    auto keepAlive = weak_from_this().lock();  // the table outlives its own load
    // Raised before the first wait, so that GetConfig does not start a synchronous load meanwhile
    // and a second GetConfigAsync waits for this one.
    loading_ = true;
    co_await CoroutineManager::CachedWait(0.05f);
    if (configPath_.empty()) {
        hasParse_ = true;
        loading_ = false;
        if (callBack1) callBack1();
        co_return;
    }
    ConfigManager& manager = ConfigManager::Instance();
    if (manager.IsEditorRead()) {
        std::vector<std::string> lines =
            RecordToFile::Instance().ReadStringFromFile(manager.filePath() + configPath_);
        if (lines.empty())
            engine::Log::Info("<color=red>cant find configPath: " + configPath_ + " </color>");
        else
            ParseLocalLines(lines);
        hasParse_ = true;
        loading_ = false;
        if (callBack1) {
            co_await CoroutineManager::CachedWait(0.1f);
            callBack1();
        }
        co_return;
    }
    // This routine ends right after starting the read, so the callback carries its own hold on the
    // table and lowers the loading flag only once the read is over, whether it succeeded or not.
    CoroutineManager::StartCoroutineWithBack(PackagedRead(),
                                             [this, keepAlive, callBack1 = std::move(callBack1)] {
                                                 hasParse_ = true;
                                                 loading_ = false;
                                                 if (callBack1) callBack1();
                                             });
}

engine::Routine ConfigReaderBase::PackagedRead() {
    auto keepAlive = weak_from_this().lock();
    ConfigManager& manager = ConfigManager::Instance();
    std::shared_ptr<ITableAssetSource> source = manager.TableAssetSource();
    if (!source) {
        engine::Log::Error("config:" + configPath_ + " load failed: no table asset source");
        co_return;
    }
    std::shared_ptr<TableAssetLoad> load = source->LoadTextAsync(configPath_);
    const double timeout = manager.TableLoadTimeout();
    const double start = engine::Engine::Current().GetTime().realtimeSinceStartup;
    // Capturing by reference works because the locals live in the coroutine's frame, which stays
    // in place while it is suspended.
    co_await engine::Wait::Until([&] {
        return load->IsDone() ||
               engine::Engine::Current().GetTime().realtimeSinceStartup - start >= timeout;
    });
    // Completion is tested before the clock, so an asset that arrives just as the time runs out is
    // still used.
    if (!load->IsDone()) {
        // The cast drops the decimals that std::to_string would print: 60.0 shows as 60, and 2.5
        // as 2.
        engine::Log::Error("config:" + configPath_ + " load failed: no answer within " +
                           std::to_string(static_cast<int64_t>(timeout)) + " s");
    } else if (!load->Succeeded()) {
        engine::Log::Error("config:" + configPath_ + " load failed: " + load->Error());
    } else {
        ParsePackagedText(load->TakeBytes());
    }
}

void ConfigReaderBase::ClearIndex() {
    idxDic_.clear();
    columnAt_.clear();
    columnsResolved_ = false;
}

// Turns names into positions once per parse, so Cell needs no hash lookup per row. With the keys
// ID and Value and a header that has Value at 0 and ID at 1, `columnAt_` becomes {1, 0}.
void ConfigReaderBase::ResolveColumns() {
    columnAt_.resize(columnKeys_.size());
    for (size_t slot = 0; slot < columnKeys_.size(); ++slot) {
        auto it = idxDic_.find(columnKeys_[slot]);
        columnAt_[slot] = it != idxDic_.end() ? static_cast<size_t>(it->second) : MissingColumn;
    }
    columnsResolved_ = true;
}

std::string_view ConfigReaderBase::MissingCell(TableRow items, Column column) {
    engine::Log::Info("<color=red>cant find key: " + columnKeys_[column.slot_] + " </color>");
    // Later reads of this column now take the first cell directly in Cell, without another report,
    // until ClearIndex makes the next parse resolve the columns again.
    columnAt_[column.slot_] = 0;
    return items.empty() ? std::string_view() : items[0];
}

void ConfigReaderBase::ParseRow(TableRow row, int32_t line) {
    if (!columnsResolved_) ResolveColumns();
    // Set before parseCsv, so that RejectRow can name the row.
    currentLine_ = line;
    parseCsv(row);
}

void ConfigReaderBase::ParsePackagedText(std::string text) {
    // Records and string keys view the old text, so they must go before it is replaced.
    ClearRecords();
    ClearIndex();
    text_ = std::move(text);
    // Has to follow ClearRecords, which resets the arena's block size. A text of 80,000 bytes asks
    // for a first block of 10,000; one of 1,600 gives 200, and the arena's minimum of 256 stays.
    cells_.ExpectBytes(text_.size() / 8);
    std::optional<std::string> error = PackagedTableParser::Parse(
        text_, idxDic_, [this](TableRow row, int32_t line) { ParseRow(row, line); },
        &expectedRecords_);
    // Rows added before the error stay in the table.
    if (error) {
        engine::Log::Error(*error);
        engine::Log::Error("config:" + configPath_ + " load stopped at that line");
    }
}

void ConfigReaderBase::ParseLocalLines(std::span<const std::string> lines) {
    ClearRecords();
    ClearIndex();
    // Used only to reserve space, so counting lines that give no record does no harm.
    expectedRecords_ = lines.size();
    LocalTableParser::Parse(lines, idxDic_, text_,
                            [this](TableRow row, int32_t line) { ParseRow(row, line); });
}

// ConfigReader's override destroys the records first and calls this last, so none is left viewing
// the storage released here.
void ConfigReaderBase::ClearRecords() {
    cells_.Clear();
    text_.clear();
    // clear() alone would keep the old buffer's capacity.
    text_.shrink_to_fit();
}

void ConfigReaderBase::ClearConfig() {
    ClearRecords();
    ClearIndex();
    // With an empty path, a later load marks the table parsed without reading anything.
    configPath_.clear();
}

// Only logs; the caller must itself drop the record.
void ConfigReaderBase::RejectRow(std::string_view reason, std::string_view value) const {
    engine::Log::Error("config:" + configPath_ + " row " + std::to_string(currentLine_) +
                       " rejected, " + std::string(reason) + ": " + std::string(value));
}

void ConfigReaderBase::ReportBadElement(std::string_view text) const {
    engine::Log::Error(configPath_ + "中的" + std::string(text) + "解析失败，请检查配置");
}

// " +7 " gives 7. "12a" fails because from_chars stops before the end, and "2147483648" because it
// is out of range. `value` is left untouched on failure.
bool ConfigReaderBase::TryParseInt(std::string_view text, int32_t& value) {
    if (ParseShortUnsigned(text, value)) return true;
    std::string_view s = WithoutPlus(TrimWhite(text));
    if (s.empty()) return false;
    int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool ConfigReaderBase::TryParseFloat(std::string_view text, float& value) {
    if (ParseShortDecimal(text, value)) return true;
    // from_chars ignores the locale and also takes forms the short path refuses, such as "1e3",
    // "inf" and "nan".
    std::string_view s = WithoutPlus(TrimWhite(text));
    if (s.empty()) return false;
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool ConfigReaderBase::TryParseInts(std::string_view text, char split, CellList<int32_t>& values,
                                    std::string& bad) {
    values = {};
    if (text.empty()) return true;
    std::span<int32_t> out = cells_.Allocate<int32_t>(PieceCount(text, split));
    size_t n = 0;
    bool ok = true;
    ForEachPiece(text, split, [&](std::string_view piece) {
        // ForEachPiece cannot be stopped, so the pieces after the first bad one are skipped here.
        // "1,x,y" reports "x".
        if (!ok) return;
        if (TryParseInt(piece, out[n])) {
            ++n;
        } else {
            ok = false;
            bad = piece;
        }
    });
    // On failure `values` stays empty; the run already allocated remains in the arena until it is
    // cleared.
    if (ok) values = out;
    return ok;
}

CellList<int32_t> ConfigReaderBase::IntList(std::string_view text, char split) {
    if (text.empty()) return {};
    std::span<int32_t> out = cells_.Allocate<int32_t>(PieceCount(text, split));
    size_t n = 0;
    // A bad or empty piece becomes 0 and keeps its place: "4,,x" gives 4, 0, 0.
    ForEachPiece(text, split, [&](std::string_view piece) { out[n++] = ParseInt(piece); });
    return out;
}

// The pieces are not copied, so `text` must live as long as the list, as a cell of the table's own
// text does.
CellList<std::string_view> ConfigReaderBase::TextList(std::string_view text, char split) {
    if (text.empty()) return {};
    std::span<std::string_view> out = cells_.Allocate<std::string_view>(PieceCount(text, split));
    size_t n = 0;
    ForEachPiece(text, split, [&](std::string_view piece) { out[n++] = piece; });
    return out;
}

std::vector<int32_t> ConfigReaderBase::GetInts(std::string_view text, char split) {
    std::vector<int32_t> out;
    if (text.empty()) return out;
    out.reserve(PieceCount(text, split));
    ForEachPiece(text, split, [&](std::string_view piece) { out.push_back(ParseInt(piece)); });
    return out;
}

std::vector<std::string> ConfigReaderBase::GetStrings(std::string_view text, char split) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    out.reserve(PieceCount(text, split));
    // Copies each piece, so unlike TextList the result does not depend on the table's text.
    ForEachPiece(text, split, [&](std::string_view piece) { out.emplace_back(piece); });
    return out;
}

std::vector<float> ConfigReaderBase::GetFloats(std::string_view text) {
    std::vector<float> out;
    if (text.empty()) return out;
    out.reserve(PieceCount(text, ','));
    ForEachPiece(text, ',', [&](std::string_view piece) { out.push_back(ParseFloat(piece)); });
    return out;
}

std::vector<bool> ConfigReaderBase::GetBooleans(std::string_view text) {
    std::vector<bool> out;
    if (text.empty()) return out;
    ForEachPiece(text, ',', [&](std::string_view piece) {
        // Anything but "true" counts as false, "1" included: "True, false,1" gives true, false,
        // false.
        out.push_back(EqualsIgnoreCase(TrimWhite(piece), "true"));
    });
    return out;
}

// Empty text gives no list at all rather than an empty one. A sign is not a digit, so "5,-3,007"
// gives the integer 5, the text "-3" and the integer 7.
std::optional<std::vector<ArrayListItem>> ConfigReaderBase::GetArrayList(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::vector<ArrayListItem> out;
    ForEachPiece(text, ',', [&](std::string_view piece) {
        int32_t v = 0;
        // An empty piece, or digits beyond the int32 range, stay text.
        if (!piece.empty() && IsDigits(piece) && TryParseInt(piece, v))
            out.emplace_back(v);
        else
            out.emplace_back(std::string(piece));
    });
    return out;
}

// Bad pieces are left out instead of becoming 0, so later values move up: "1,x,3" gives {1, 3}.
// Each bad piece logs the whole cell.
void ConfigReaderBase::ParseStr(std::string_view text, std::vector<int32_t>& list) const {
    list.clear();
    if (text.empty()) return;
    ForEachPiece(text, ',', [&](std::string_view piece) {
        int32_t v = 0;
        if (TryParseInt(piece, v))
            list.push_back(v);
        else
            ReportBadElement(text);
    });
}

// Follows the same rule as the integer form: a bad piece is reported and skipped, and the rest are
// kept.
void ConfigReaderBase::ParseStr(std::string_view text, std::vector<float>& list) const {
    list.clear();
    if (text.empty()) return;
    ForEachPiece(text, ',', [&](std::string_view piece) {
        float v = 0;
        if (TryParseFloat(piece, v))
            list.push_back(v);
        else
            ReportBadElement(text);
    });
}

}  // namespace dh
