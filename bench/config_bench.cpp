// bench-deps: dh_config
// Packaged-mode table load (text to records) of a generated 20,000-row, 12-column table against
// a plain memchr field scan of the same text, with its parts: the rows alone and the cells read
// without records. "peak_bytes" is the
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

// Like the tables' records: text cells view the table's text, list cells its list storage.
struct BenchRow {
    int32_t Id = 0;
    std::string_view Name;
    int32_t Type = 0;
    float Volume = 0;
    float Pitch = 0;
    int32_t Loop = 0;
    int32_t Priority = 0;
    float Delay = 0;
    std::string_view Asset;
    dh::CellList<int32_t> Handles;
    int32_t Group = 0;
    std::string_view Note;
};

// The columns of the benchmark table, declared the way the tables declare theirs.
class BenchColumns : public dh::ConfigReader<BenchRow> {
  protected:
    const Column id_ = DeclareColumn("Id");
    const Column name_ = DeclareColumn("Name");
    const Column type_ = DeclareColumn("Type");
    const Column volume_ = DeclareColumn("Volume");
    const Column pitch_ = DeclareColumn("Pitch");
    const Column loop_ = DeclareColumn("Loop");
    const Column priority_ = DeclareColumn("Priority");
    const Column delay_ = DeclareColumn("Delay");
    const Column asset_ = DeclareColumn("Asset");
    const Column handles_ = DeclareColumn("Handles");
    const Column group_ = DeclareColumn("Group");
    const Column note_ = DeclareColumn("Note");

    void initConfigPath() override { SetPath("/Config/Bench.csv"); }
};

class BenchTable : public BenchColumns {
  public:
    BenchTable() { initConfigPath(); }

  protected:
    void parseCsv(dh::TableRow items) override {
        auto r = NewRecord();
        r->Id = ParseInt(Cell(items, id_));
        r->Name = Cell(items, name_);
        r->Type = ParseInt(Cell(items, type_));
        r->Volume = ParseFloat(Cell(items, volume_));
        r->Pitch = ParseFloat(Cell(items, pitch_));
        r->Loop = ParseInt(Cell(items, loop_));
        r->Priority = ParseInt(Cell(items, priority_));
        r->Delay = ParseFloat(Cell(items, delay_));
        r->Asset = Cell(items, asset_);
        r->Handles = IntList(Cell(items, handles_), '|');
        r->Group = ParseInt(Cell(items, group_));
        r->Note = Cell(items, note_);
        const int32_t id = r->Id;
        AddConfig(id, std::move(r));
    }
};

// Every cell read and converted as BenchTable reads it, with no record built: the cost of the
// cells and number parsing on top of the rows.
class CellsOnlyTable : public BenchColumns {
  public:
    CellsOnlyTable() { initConfigPath(); }
    int64_t sum = 0;

  protected:
    void parseCsv(dh::TableRow items) override {
        int64_t s = ParseInt(Cell(items, id_));
        s += static_cast<int64_t>(Cell(items, name_).size());
        s += ParseInt(Cell(items, type_));
        s += static_cast<int64_t>(ParseFloat(Cell(items, volume_)));
        s += static_cast<int64_t>(ParseFloat(Cell(items, pitch_)));
        s += ParseInt(Cell(items, loop_));
        s += ParseInt(Cell(items, priority_));
        s += static_cast<int64_t>(ParseFloat(Cell(items, delay_)));
        s += static_cast<int64_t>(Cell(items, asset_).size());
        s += static_cast<int64_t>(Cell(items, handles_).size());
        s += ParseInt(Cell(items, group_));
        s += static_cast<int64_t>(Cell(items, note_).size());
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

// A full load of the text into a fresh table. The text is handed over as the asset load hands
// it (a string the table keeps), made before the load starts and not counted in its time or
// its peak; freeing the table is not part of the load.
template <class Table>
void MeasureLoad(benchmark::State& state) {
    const std::string& text = TableText();
    int64_t peak = 0;
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string loaded = text;
        const int64_t before = gLive;
        gPeak = before;
        state.ResumeTiming();
        auto table = std::make_unique<Table>();
        table->ParsePackagedText(std::move(loaded));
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

void BM_PackagedCells(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        state.PauseTiming();
        std::string loaded = text;
        state.ResumeTiming();
        auto table = std::make_unique<CellsOnlyTable>();
        table->ParsePackagedText(std::move(loaded));
        benchmark::DoNotOptimize(table->sum);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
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
