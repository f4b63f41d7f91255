#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/LocalTableParser.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::string>;

struct Parsed {
    ColumnIndex idx;
    Rows rows;
    std::string store;
};

Parsed Parse(const Lines& lines) {
    Parsed p;
    LocalTableParser::Parse(lines, p.idx, p.store, [&](TableRow row, int32_t) {
        p.rows.emplace_back(row.begin(), row.end());
    });
    return p;
}

TEST(LocalTableParserTest, Unquote) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"\"\"\"hi\"\"\"", "\"hi\""},  // quote, ""hi"", quote
        {"a\\nb", "a\nb"},
        {"\"x\"", "x"},
        {"\"x", "\"x"},          // unbalanced quotes stay
        {"x\"\"y\"", "x\"y\""},  // the pair still becomes one quote
        {"\"", "\""},            // one character: untouched
        {"\"\"", ""},
        {" \"a\" ", " \"a\" "},  // not trimmed, so not quoted
    };
    for (const Case& c : cases) {
        std::string field = c.in;
        LocalTableParser::Unquote(field);
        EXPECT_EQ(field, c.out) << c.in;
    }
}

TEST(LocalTableParserTest, RowsAndSkips) {
    Parsed p = Parse({"desc", "A;;B\r", "1;x;2\r", "", ";y;z", "3;4", "5;\"q\";6;7"});
    EXPECT_EQ(p.idx.size(), 2u);  // empty header cells are not registered
    EXPECT_EQ(p.idx.at("B"), 2);
    // Empty lines and lines with an empty first field are skipped; CRs are removed.
    EXPECT_EQ(p.rows, (Rows{{"1", "x", "2"}, {"3", "4"}, {"5", "q", "6", "7"}}));
}

TEST(LocalTableParserTest, ShortLinesAreSkipped) {
    Parsed p = Parse({"d", "A;B;C", "1;2", "1;2;3"});
    EXPECT_EQ(p.rows, (Rows{{"1", "2", "3"}}));
}

TEST(LocalTableParserTest, EmptyLineBeforeTheHeaderShiftsIt) {
    Parsed p = Parse({"d", "", "A;B", "1;2"});
    EXPECT_TRUE(p.idx.empty());
    EXPECT_EQ(p.rows, (Rows{{"A", "B"}, {"1", "2"}}));
}

TEST(LocalTableParserTest, RepeatedHeaderKeyIsReported) {
    engine::LogCapture log;
    Parsed p = Parse({"d", "A;B;A", "1;2;3"});
    EXPECT_EQ(p.idx.at("A"), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "A;B;A"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "==key exist already:A i:2"));
}

}  // namespace
}  // namespace dh
