/*
 * Checks splitting text into a reusable buffer by one character, by a string or by a set of
 * characters, with empty pieces kept or removed. A split returns the number of pieces, and only
 * that many entries of Results() belong to it, so most checks go through Take. Split works within
 * a fixed capacity and reports OutOfRange, while SafeSplit enlarges the buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringSplitter.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

using Pieces = std::vector<std::string>;

// A negative count becomes a marker piece, because adding it to begin() would point before the
// buffer; the mismatch then shows up as a normal test failure.
Pieces Take(const StringSplitter& ss, int32_t n) {
    if (n < 0) return {"<out of range>"};
    return Pieces(ss.Results().begin(), ss.Results().begin() + n);
}

constexpr auto Keep = StringSplitOptions::None;
constexpr auto Remove = StringSplitOptions::RemoveEmptyEntries;

TEST(StringSplitterTest, SingleCharacter) {
    StringSplitter ss(8);
    struct Case {
        const char* value;
        StringSplitOptions options;
        Pieces pieces;
    };
    const Case cases[] = {
        {"a,,b", Keep, {"a", "", "b"}},
        {"a,,b", Remove, {"a", "b"}},
        {"", Keep, {""}},
        {"", Remove, {}},
        {",", Keep, {"", ""}},
        {"abc", Keep, {"abc"}},
        {",a,", Remove, {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(ss, ss.Split(c.value, ',', c.options)), c.pieces) << c.value;
}

TEST(StringSplitterTest, StringSeparatorMatchesWithoutOverlap) {
    StringSplitter ss(8);
    EXPECT_EQ(Take(ss, ss.Split("a;b;", ";")), (Pieces{"a", "b", ""}));
    EXPECT_EQ(Take(ss, ss.Split("a::b::", "::")), (Pieces{"a", "b", ""}));
    // The search goes on after the end of a match: "aa" is taken at offset 0 and only the last "a"
    // is left.
    EXPECT_EQ(Take(ss, ss.Split("aaa", "aa")), (Pieces{"", "a"}));
    EXPECT_EQ(Take(ss, ss.Split("x--y", "--", Remove)), (Pieces{"x", "y"}));
    EXPECT_EQ(Take(ss, ss.Split("a;b", "")), (Pieces{"a;b"}));  // empty separator never matches
    EXPECT_EQ(Take(ss, ss.Split("雪，花，", "，")), (Pieces{"雪", "花", ""}));
}

TEST(StringSplitterTest, CharacterSet) {
    StringSplitter ss(8);
    const std::vector<char> set{',', '|'};
    // Each character of the set separates on its own, so "||" encloses an empty piece.
    EXPECT_EQ(Take(ss, ss.Split("1,2|3||4", set)), (Pieces{"1", "2", "3", "", "4"}));
    EXPECT_EQ(Take(ss, ss.Split("1,2|3||4", set, Remove)), (Pieces{"1", "2", "3", "4"}));
    EXPECT_EQ(Take(ss, ss.Split("1,2", std::vector<char>{})), (Pieces{"1,2"}));
}

TEST(StringSplitterTest, LaterEntriesKeepEarlierPieces) {
    StringSplitter ss(4);
    ASSERT_EQ(ss.Split("a,b,c", ','), 3);
    // One piece overwrites entry 0 only; entries 1 and 2 still hold the previous split, so callers
    // must go by the returned count.
    ASSERT_EQ(ss.Split("x", ','), 1);
    EXPECT_EQ(ss.Results()[0], "x");
    EXPECT_EQ(ss.Results()[1], "b");
    EXPECT_EQ(ss.Results()[2], "c");
}

TEST(StringSplitterTest, SplitBeyondCapacityFailsWithoutWritingPastTheBuffer) {
    engine::LogCapture log;
    StringSplitter ss(2);
    EXPECT_EQ(ss.Split("a,b,c", ','), StringSplitter::OutOfRange);
    EXPECT_EQ(ss.Capacity(), 2);
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error, "StringSplitter.Split: more pieces"), 1u);
    EXPECT_EQ(ss.Split("a,b,", ',', Remove), 2);  // dropped empty pieces need no room
    EXPECT_EQ(ss.Split("a,b", ','), 2);
}

TEST(StringSplitterTest, SafeSplitDoublesTheBuffer) {
    StringSplitter ss(1);
    // Five pieces take the capacity from 1 through 2 and 4 to 8.
    EXPECT_EQ(ss.SafeSplit("a;b;c;d;e", ';'), 5);
    EXPECT_EQ(ss.Capacity(), 8);
    EXPECT_EQ(Take(ss, 5), (Pieces{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(ss.SafeSplit(",,", ",", Remove), 0);
    EXPECT_EQ(ss.SafeSplit("p|q", std::vector<char>{'|'}, Keep), 2);
    StringSplitter zero(0);  // raised to 1, so doubling always makes room
    EXPECT_EQ(zero.Capacity(), 1);
    EXPECT_EQ(zero.SafeSplit("1,2,3", ','), 3);
}

}  // namespace
}  // namespace dh
