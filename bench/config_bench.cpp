// bench-deps: dh_config
// Packaged-mode table load (text to records) of a generated 20,000-row, 12-column table against
// a plain memchr field scan of the same text, with its parts: the rows alone, the cells read
// without records, and records whose cells need no allocation of their own. "peak_bytes" is the
// most heap memory the load held at once beyond what was live before it (replaced global
// operator new/delete).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/MemchrFieldScan.h"
#include "config/ConfigReader.h"
#include "config/PackagedTableParser.h"

// The replaced operators pair malloc with free; GCC cannot see that through inlined strings.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Counted per thread, without atomics: a locked update on every allocation cost more than a
// tenth of a load. The loads run on the benchmark's thread and free what they allocate there.
thread_local int64_t gLive = 0;
thread_local int64_t gPeak = 0;
constexpr size_t kHeader = alignof(std::max_align_t);

}  // namespace

void* operator new(size_t size) {
    auto* p = static_cast<char*>(std::malloc(size + kHeader));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, &size, sizeof size);
    gLive += static_cast<int64_t>(size);
    gPeak = std::max(gPeak, gLive);
    return p + kHeader;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    char* base = static_cast<char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, base, sizeof size);
    gLive -= static_cast<int64_t>(size);
    std::free(base);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

// A game process loads its tables into a heap that has already grown; keep freed memory in the
// process so that every iteration measures the load, not the kernel handing back fresh pages.
const bool kWarmHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    return true;
}();

struct BenchRow {
    int32_t Id = 0;
    std::string Name;
    int32_t Type = 0;
    float Volume = 0;
    float Pitch = 0;
    int32_t Loop = 0;
    int32_t Priority = 0;
    float Delay = 0;
    std::string Asset;
    std::vector<int32_t> Handles;
    int32_t Group = 0;
    std::string Note;
};

class BenchTable : public dh::ConfigReader<BenchRow> {
  public:
    BenchTable() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/Bench.csv"); }
    void parseCsv(dh::TableRow items) override {
        auto r = NewRecord();
        r->Id = ParseInt(Field(items, "Id"));
        r->Name = Field(items, "Name");
        r->Type = ParseInt(Field(items, "Type"));
        r->Volume = ParseFloat(Field(items, "Volume"));
        r->Pitch = ParseFloat(Field(items, "Pitch"));
        r->Loop = ParseInt(Field(items, "Loop"));
        r->Priority = ParseInt(Field(items, "Priority"));
        r->Delay = ParseFloat(Field(items, "Delay"));
        r->Asset = Field(items, "Asset");
        r->Handles = GetInts(Field(items, "Handles"), '|');
        r->Group = ParseInt(Field(items, "Group"));
        r->Note = Field(items, "Note");
        const int32_t id = r->Id;
        AddConfig(id, std::move(r));
    }
};

// The same rows into records without one allocation per cell: text cells view the table text
// (kept alive by whoever owns it, here the benchmark) and list cells are ranges of one integer
// array per table. The floor a record type like this could reach; no table uses one.
struct ViewRow {
    int32_t Id = 0;
    std::string_view Name;
    int32_t Type = 0;
    float Volume = 0;
    float Pitch = 0;
    int32_t Loop = 0;
    int32_t Priority = 0;
    float Delay = 0;
    std::string_view Asset;
    uint32_t HandlesAt = 0;  // Handles: ints_[HandlesAt, HandlesAt + HandlesCount)
    uint32_t HandlesCount = 0;
    int32_t Group = 0;
    std::string_view Note;
};

class ViewTable : public dh::ConfigReader<ViewRow> {
  public:
    ViewTable() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/Bench.csv"); }
    void parseCsv(dh::TableRow items) override {
        if (ints_.empty()) ints_.reserve(expectedRecords() * 2);
        auto r = NewRecord();
        r->Id = ParseInt(Field(items, "Id"));
        r->Name = Field(items, "Name");
        r->Type = ParseInt(Field(items, "Type"));
        r->Volume = ParseFloat(Field(items, "Volume"));
        r->Pitch = ParseFloat(Field(items, "Pitch"));
        r->Loop = ParseInt(Field(items, "Loop"));
        r->Priority = ParseInt(Field(items, "Priority"));
        r->Delay = ParseFloat(Field(items, "Delay"));
        r->Asset = Field(items, "Asset");
        r->HandlesAt = static_cast<uint32_t>(ints_.size());
        AppendInts(Field(items, "Handles"), '|');
        r->HandlesCount = static_cast<uint32_t>(ints_.size() - r->HandlesAt);
        r->Group = ParseInt(Field(items, "Group"));
        r->Note = Field(items, "Note");
        const int32_t id = r->Id;
        AddConfig(id, std::move(r));
    }

  private:
    void AppendInts(std::string_view text, char split) {
        if (text.empty()) return;
        for (size_t start = 0;;) {
            const size_t end = text.find(split, start);
            ints_.push_back(ParseInt(text.substr(start, end - start)));
            if (end == std::string_view::npos) return;
            start = end + 1;
        }
    }

    std::vector<int32_t> ints_;
};

// Every cell read and converted as BenchTable reads it, with no record built: the cost of the
// column lookups and number parsing on top of the rows.
class CellsOnlyTable : public dh::ConfigReader<BenchRow> {
  public:
    CellsOnlyTable() { initConfigPath(); }
    int64_t sum = 0;

  protected:
    void initConfigPath() override { SetPath("/Config/Bench.csv"); }
    void parseCsv(dh::TableRow items) override {
        int64_t s = ParseInt(Field(items, "Id"));
        s += static_cast<int64_t>(Field(items, "Name").size());
        s += ParseInt(Field(items, "Type"));
        s += static_cast<int64_t>(ParseFloat(Field(items, "Volume")));
        s += static_cast<int64_t>(ParseFloat(Field(items, "Pitch")));
        s += ParseInt(Field(items, "Loop"));
        s += ParseInt(Field(items, "Priority"));
        s += static_cast<int64_t>(ParseFloat(Field(items, "Delay")));
        s += static_cast<int64_t>(Field(items, "Asset").size());
        s += static_cast<int64_t>(Field(items, "Handles").size());
        s += ParseInt(Field(items, "Group"));
        s += static_cast<int64_t>(Field(items, "Note").size());
        sum += s;
    }
};

const std::string& TableText() {
    static const std::string text = [] {
        std::mt19937 rng(11);
        std::string t =
            "描述\nId;Name;Type;Volume;Pitch;Loop;Priority;Delay;Asset;Handles;Group;Note\n";
        for (int i = 1; i <= 20000; ++i) {
            t += std::to_string(i) + ";event_name_" + std::to_string(rng() % 5000) + ";" +
                 std::to_string(rng() % 10) + ";0." + std::to_string(rng() % 100) + ";1;" +
                 std::to_string(rng() % 2) + ";" + std::to_string(rng() % 200) + ";0.25;" +
                 "Audio/clip_" + std::to_string(rng() % 1000) + ";" + std::to_string(rng() % 9) +
                 "|" + std::to_string(rng() % 9) + ";" + std::to_string(rng() % 300) +
                 ";a short note for row " + std::to_string(i) + "\n";
        }
        return t;
    }();
    return text;
}

// A full load of the text into a fresh table; freeing the table is not part of the load.
template <class Table>
void MeasureLoad(benchmark::State& state) {
    const std::string& text = TableText();
    int64_t peak = 0;
    size_t rows = 0;
    for (auto _ : state) {
        const int64_t before = gLive;
        gPeak = before;
        auto table = std::make_unique<Table>();
        table->ParsePackagedText(text);
        rows = table->allConfigs().size();
        benchmark::DoNotOptimize(rows);
        peak = std::max(peak, gPeak - before);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["peak_bytes"] = static_cast<double>(peak);
}

void BM_PackagedLoad(benchmark::State& state) {
    MeasureLoad<BenchTable>(state);
}
BENCHMARK(BM_PackagedLoad)->Unit(benchmark::kMillisecond);

void BM_ViewRecordsLoad(benchmark::State& state) {
    MeasureLoad<ViewTable>(state);
}
BENCHMARK(BM_ViewRecordsLoad)->Unit(benchmark::kMillisecond);

void BM_PackagedCells(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        CellsOnlyTable table;
        table.ParsePackagedText(text);
        benchmark::DoNotOptimize(table.sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PackagedCells)->Unit(benchmark::kMillisecond);

// The rows alone: the packaged reader handing every row to a handler that only looks at it.
void BM_PackagedRows(benchmark::State& state) {
    const std::string& text = TableText();
    size_t cells = 0;
    for (auto _ : state) {
        dh::ColumnIndex idx;
        auto error = dh::PackagedTableParser::Parse(
            text, idx, [&](dh::TableRow row, int32_t) { cells += row.size(); });
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(cells);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PackagedRows)->Unit(benchmark::kMillisecond);

void BM_MemchrFieldScan(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        size_t fields = MemchrFieldScan(text);
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrFieldScan)->Unit(benchmark::kMillisecond);

}  // namespace
