// bench-deps: dh_core
// Number text and splitting: StringHelper against std::to_chars, StringSplitter against a plain
// memchr scan of the same table text. The "allocs/item" counters come from a replaced global
// operator new and show that warm buffers allocate nothing per number or per piece.
#include <benchmark/benchmark.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/MemchrFieldScan.h"
#include "core/StringHelper.h"
#include "core/StringSplitter.h"

// The replaced operators pair malloc with free; GCC cannot see that through inlined strings.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Calls to the replaced operator new below, counted across the whole program. Deletes never lower
// it, so the difference between two reads is the number of allocations made in between, whoever
// made them. Relaxed order is enough because no other data is published through it.
std::atomic<size_t> gAllocations{0};
}  // namespace

// The default operator new[] forwards here, so arrays are counted too; the overloads for
// over-aligned types do not pass through.
void* operator new(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhaustion and throw, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form must be replaced along with the plain one, since the compiler may pick either and
// the memory came from malloc.
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using dh::StringHelper;
using dh::StringSplitter;

std::vector<int64_t> Integers() {
    std::mt19937_64 rng(7);
    std::vector<int64_t> v(4096);
    // The shift of 0 to 59 bits varies the digit count: unshifted values run to 19 digits, while a
    // shift of 59 leaves only -16 to 15. The fixed seed gives both integer benchmarks the same
    // numbers.
    for (auto& x : v) x = static_cast<int64_t>(rng()) >> (rng() % 60);
    return v;
}

std::vector<float> Floats() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-100000.0f, 100000.0f);
    std::vector<float> v(4096);
    for (auto& x : v) x = d(rng);
    return v;
}

// Reports allocations per item made while the loop ran.
class AllocationCounter {
  public:
    // Counting starts at construction, so create it after inputs are built and buffers reserved,
    // or their allocations are charged to the loop.
    AllocationCounter() : start_(gAllocations.load()) {}
    void Report(benchmark::State& state, double items) {
        // The right side of an assignment is evaluated first, so the allocation for the counter's
        // map entry is not included.
        state.counters["allocs/item"] = static_cast<double>(gAllocations.load() - start_) / items;
    }

  private:
    size_t start_;
};

void BM_Append_NoGC_Int64(benchmark::State& state) {
    auto values = Integers();
    std::string builder;
    // The longest int64_t, -9223372036854775808, takes 20 characters, so 21 per value means the
    // builder never regrows while counting.
    builder.reserve(values.size() * 21);
    AllocationCounter allocs;
    for (auto _ : state) {
        // clear() keeps the capacity, so each pass writes into the same warm buffer.
        builder.clear();
        for (int64_t v : values) StringHelper::Append_NoGC(builder, v);
        benchmark::DoNotOptimize(builder.data());
    }
    double items = static_cast<double>(state.iterations() * values.size());
    allocs.Report(state, items);
    state.SetItemsProcessed(static_cast<int64_t>(items));
}
BENCHMARK(BM_Append_NoGC_Int64);

void BM_ToChars_Int64(benchmark::State& state) {
    auto values = Integers();
    std::string builder;
    builder.reserve(values.size() * 21);
    char tmp[24];
    AllocationCounter allocs;
    for (auto _ : state) {
        builder.clear();
        // to_chars writes no terminator; its returned ptr marks the end of the digits and closes
        // the range to append.
        for (int64_t v : values) builder.append(tmp, std::to_chars(tmp, tmp + sizeof tmp, v).ptr);
        benchmark::DoNotOptimize(builder.data());
    }
    double items = static_cast<double>(state.iterations() * values.size());
    allocs.Report(state, items);
    state.SetItemsProcessed(static_cast<int64_t>(items));
}
BENCHMARK(BM_ToChars_Int64);

void BM_Append_NoGC_Float(benchmark::State& state) {
    auto values = Floats();
    std::string builder;
    builder.reserve(values.size() * 24);
    AllocationCounter allocs;
    for (auto _ : state) {
        builder.clear();
        for (float v : values) StringHelper::Append_NoGC(builder, v);
        benchmark::DoNotOptimize(builder.data());
    }
    double items = static_cast<double>(state.iterations() * values.size());
    allocs.Report(state, items);
    state.SetItemsProcessed(static_cast<int64_t>(items));
}
BENCHMARK(BM_Append_NoGC_Float);

void BM_ToChars_Float(benchmark::State& state) {
    auto values = Floats();
    std::string builder;
    builder.reserve(values.size() * 24);
    char tmp[48];
    AllocationCounter allocs;
    for (auto _ : state) {
        builder.clear();
        for (float v : values) builder.append(tmp, std::to_chars(tmp, tmp + sizeof tmp, v).ptr);
        benchmark::DoNotOptimize(builder.data());
    }
    double items = static_cast<double>(state.iterations() * values.size());
    allocs.Report(state, items);
    state.SetItemsProcessed(static_cast<int64_t>(items));
}
BENCHMARK(BM_ToChars_Float);

void BM_Format_NoGC(benchmark::State& state) {
    AllocationCounter allocs;
    for (auto _ : state) {
        // Unlike the append benchmarks, each iteration makes a new string, and an item is one
        // whole format call.
        std::string s = StringHelper::Format_NoGC("id={0} x={1} name={2}", 12345, 2.5f, "abc");
        benchmark::DoNotOptimize(s.data());
    }
    allocs.Report(state, static_cast<double>(state.iterations()));  // the result string only
}
BENCHMARK(BM_Format_NoGC);

// About 1 MiB of table text: 12 ';'-separated fields per line.
const std::string& TableText() {
    // Built once, on first use, so both scans read identical text and neither times its
    // construction.
    static const std::string text = [] {
        std::string t;
        std::mt19937 rng(3);
        // The size is tested only between rows, so the text ends with a complete line, slightly
        // past 1 MiB.
        for (int row = 0; t.size() < (1u << 20); ++row) {
            t += std::to_string(row);
            for (int c = 1; c < 12; ++c) {
                t += ';';
                // Columns 3, 6 and 9 hold names; the other nine, including the row number in
                // column 0, hold numbers.
                if (c % 3 == 0)
                    t += "Audio_clip_name_" + std::to_string(rng() % 1000);
                else
                    t += std::to_string(rng() % 100000);
            }
            t += '\n';
        }
        return t;
    }();
    return text;
}

void BM_SafeSplit_TableText(benchmark::State& state) {
    const std::string& text = TableText();
    StringSplitter ss(256);
    size_t pieces = 0;
    for (auto _ : state) {
        size_t start = 0;
        while (start < text.size()) {
            const char* nl = static_cast<const char*>(
                std::memchr(text.data() + start, '\n', text.size() - start));
            // Without a final newline the last line runs to the end of the text, and start then
            // moves past it and ends the loop.
            size_t end = nl ? static_cast<size_t>(nl - text.data()) : text.size();
            pieces += ss.SafeSplit(std::string_view(text).substr(start, end - start), ';');
            start = end + 1;
        }
        benchmark::DoNotOptimize(ss.Results().data());
    }
    // Allocations counted after a warm-up pass, over a second measured pass.
    AllocationCounter allocs;
    size_t counted = 0;
    // This pass runs after timing and reuses the same splitter, whose buffers have already seen
    // every line. It relies on each row ending in a newline: find would otherwise return npos, and
    // npos + 1 wraps start back to 0.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        counted += ss.SafeSplit(std::string_view(text).substr(start, end - start), ';');
        start = end + 1;
    }
    allocs.Report(state, static_cast<double>(counted));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // pieces adds up over all iterations, and each pass yields the same number, so the division is
    // exact.
    state.counters["pieces"] = static_cast<double>(pieces / state.iterations());
}
BENCHMARK(BM_SafeSplit_TableText);

void BM_MemchrScan_TableText(benchmark::State& state) {
    const std::string& text = TableText();
    size_t pieces = 0;
    for (auto _ : state) {
        pieces += MemchrFieldScan(text);
        benchmark::DoNotOptimize(pieces);
    }
    // Bytes are counted as in the splitter benchmark, the full text per iteration, so the two
    // rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrScan_TableText);

}  // namespace
