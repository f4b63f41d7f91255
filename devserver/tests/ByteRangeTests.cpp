/*
 * Runs ParseRange over a table of Range headers and file sizes and compares the verdict, and for a
 * Part also the first byte and the length. No server or file takes part; the size is just a number
 * in each row.
 */
#include <gtest/gtest.h>

#include "devserver/update/ByteRange.h"

using dh::devserver::ByteRange;
using dh::devserver::ParseRange;
using dh::devserver::RangeAnswer;

namespace {

TEST(ByteRange, SingleRangesAgainstAFile) {
    struct Case {
        const char* header;
        uint64_t size;
        RangeAnswer answer;
        uint64_t first, length;
    };
    // Lengths count both ends, so "bytes=2-5" is 4 bytes, and a suffix counts from the end, so
    // "bytes=-3" of 10 starts at 7. A start at or past the size is Unsatisfiable, while a header
    // that does not parse as one range gives Whole.
    const Case cases[] = {
        {"bytes=0-0", 10, RangeAnswer::Part, 0, 1},
        {"bytes=2-5", 10, RangeAnswer::Part, 2, 4},
        {"bytes= 2-5 ", 10, RangeAnswer::Part, 2, 4},
        {"bytes=7-", 10, RangeAnswer::Part, 7, 3},
        {"bytes=9-99", 10, RangeAnswer::Part, 9, 1},  // end clamped
        {"bytes=-3", 10, RangeAnswer::Part, 7, 3},
        {"bytes=-30", 10, RangeAnswer::Part, 0, 10},
        {"bytes=10-", 10, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=-0", 10, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=-1", 0, RangeAnswer::Unsatisfiable, 0, 0},
        {"", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=5-2", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=0-1,3-4", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=a-b", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=+1-2", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=99999999999999999999-", 10, RangeAnswer::Whole, 0, 0},  // overflow
        {"items=0-1", 10, RangeAnswer::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        ByteRange range;
        EXPECT_EQ(ParseRange(c.header, c.size, range), c.answer) << c.header;
        // The zeros in the other rows are fillers and are not compared.
        if (c.answer == RangeAnswer::Part) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.length, c.length) << c.header;
        }
    }
}

}  // namespace
