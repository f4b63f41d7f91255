/*
 * Splits table lines into fields, fills the column index from the header and hands each later row
 * to the caller. Parse appends the un-quoted fields to one store and passes views into it, so the
 * store must stay unchanged for as long as those views are used. Unquote never lengthens a field,
 * which is what makes the single reservation large enough.
 */
#include "config/LocalTableParser.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "core/StringHelper.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

const std::vector<char> kLineSplit{';'};
constexpr int32_t kSplitterCapacity = 256;

// Hands the pooled splitter back however the parse ends.
struct PooledSplitter {
    std::unique_ptr<StringSplitter> ss = StringHelper::GetTemp(kSplitterCapacity);
    ~PooledSplitter() { StringHelper::RecycleTemp(std::move(ss)); }
};

}  // namespace

void LocalTableParser::Unquote(std::string& field) {
    if (field.size() < 2) return;
    if (field.front() == '"' && field.back() == '"') {
        field.pop_back();
        field.erase(0, 1);
    }
    if (field.find('"') == std::string::npos && field.find('\\') == std::string::npos) return;
    // Both replacements in one left-to-right pass, in place.
    size_t out = 0;
    // out never passes i, so a write cannot destroy a character still to be read.
    for (size_t i = 0; i < field.size(); ++i) {
        if (i + 1 < field.size() && field[i] == '"' && field[i + 1] == '"') {
            field[out++] = '"';
            // Skips the pair's second character: three quotes in a row become two, one from the
            // pair and one copied.
            ++i;
        } else if (i + 1 < field.size() && field[i] == '\\' && field[i + 1] == 'n') {
            field[out++] = '\n';
            ++i;
        } else {
            field[out++] = field[i];
        }
    }
    field.resize(out);
}

void LocalTableParser::Parse(std::span<const std::string> lines, ColumnIndex& idxDic,
                             std::string& store, const RowHandler& onRow) {
    // An un-quoted field is never longer than its place in the line: the lines' total bounds
    // the store, which therefore never moves once reserved.
    size_t total = 0;
    for (const std::string& l : lines) total += l.size();
    store.clear();
    store.reserve(total);
    PooledSplitter pooled;
    StringSplitter& ss = *pooled.ss;
    std::string line;
    std::vector<std::string_view> row;
    for (size_t i = 0; i < lines.size(); ++i) {
        line = lines[i];
        // Removes carriage returns anywhere in the line, so a line holding nothing else counts as
        // empty below.
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (i == 0) continue;
        if (i == 1) {
            const int32_t count = ss.SafeSplit(line, kLineSplit);
            for (int32_t p = 0; p < count; ++p) {
                const std::string& key = ss.Results()[p];
                // The position still counts: in "a;;b", b is registered at 2.
                if (key.empty()) continue;
                if (!idxDic.try_emplace(key, p).second) {
                    engine::Log::Info(line);
                    engine::Log::Error("==key exist already:" + key + " i:" + std::to_string(p));
                }
            }
            continue;
        }
        if (line.empty()) continue;
        const int32_t count = ss.SafeSplit(line, kLineSplit);
        // The first field is tested before un-quoting, so one made of just two quotes does not
        // cause a skip.
        if (count < static_cast<int32_t>(idxDic.size()) || ss.Results()[0].empty()) continue;
        row.resize(static_cast<size_t>(count));
        for (int32_t p = 0; p < count; ++p) {
            std::string& field = ss.Results()[p];
            Unquote(field);
            // The view is taken before the append, at the place the field is about to fill: with 5
            // characters stored, a 3-character field gets offsets 5 to 7.
            row[static_cast<size_t>(p)] =
                std::string_view(store.data() + store.size(), field.size());
            store += field;
        }
        // Line numbers count from 1, so the first data line, at index 2, is reported as 3.
        onRow(row, static_cast<int32_t>(i + 1));
    }
}

}  // namespace dh
