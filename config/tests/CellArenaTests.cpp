/*
 * Checks that CellArena hands out typed runs that stay put, aligned and initialised as it grows,
 * and that CellList views such a run. The tests write through the span that Allocate returns. They
 * then read the values back through the span or a CellList made from it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/CellArena.h"

namespace dh::test {
namespace {

struct Pair {
    int32_t id = 0;
    std::string_view text;
};

TEST(CellArenaTest, ListsKeepTheirPlaceAndValuesWhileLaterBlocksAreAdded) {
    CellArena arena;
    std::vector<CellList<int32_t>> lists;
    for (int32_t i = 0; i < 500; ++i) {  // 256-byte first block, then doubling: several blocks
        std::span<int32_t> list = arena.Allocate<int32_t>(static_cast<size_t>(i % 7 + 1));
        for (int32_t& v : list) v = i;
        lists.push_back(list);
    }
    // Read back only after all 500 runs exist. Together they hold 1994 integers, far more than the
    // first block, so a block that moved on growth would show up here.
    for (int32_t i = 0; i < 500; ++i) {
        ASSERT_EQ(lists[static_cast<size_t>(i)].size(), static_cast<size_t>(i % 7 + 1));
        for (int32_t v : lists[static_cast<size_t>(i)]) EXPECT_EQ(v, i);
    }
}

TEST(CellArenaTest, MixedTypesAreAlignedAndDefaultInitialised) {
    CellArena arena;
    // Three chars leave the next free byte unaligned for a Pair, so the arena has to pad before
    // the following run.
    arena.Allocate<char>(3);
    std::span<Pair> pairs = arena.Allocate<Pair>(2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pairs.data()) % alignof(Pair), 0u);
    EXPECT_EQ(pairs[1].id, 0);
    EXPECT_TRUE(pairs[1].text.empty());
    // A run larger than any block so far gets a block of its own.
    std::span<int32_t> big = arena.Allocate<int32_t>(10000);
    big.back() = 7;
    EXPECT_EQ(CellList<int32_t>(big)[9999], 7);
    // A run of zero elements is allowed and gives an empty span.
    EXPECT_TRUE(arena.Allocate<int32_t>(0).empty());
}

TEST(CellArenaTest, ACellListComparesWithAVectorAndIsEmptyByDefault) {
    CellArena arena;
    std::span<int32_t> run = arena.Allocate<int32_t>(2);
    run[0] = 4;
    run[1] = 5;
    const CellList<int32_t> list = run;
    EXPECT_EQ(list, (std::vector<int32_t>{4, 5}));
    EXPECT_NE(list, (std::vector<int32_t>{4}));
    EXPECT_EQ(list.front(), 4);
    EXPECT_EQ(list.back(), 5);
    EXPECT_TRUE(CellList<int32_t>().empty());
}

}  // namespace
}  // namespace dh::test
