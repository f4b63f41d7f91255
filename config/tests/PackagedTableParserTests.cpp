#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/PackagedTableParser.h"

namespace dh {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Parsed {
    ColumnIndex idx;
    Rows rows;
    std::vector<int32_t> lines;
    std::optional<std::string> error;
};

Parsed Parse(std::string_view text) {
    Parsed p;
    p.error = PackagedTableParser::Parse(text, p.idx, [&](TableRow row, int32_t line) {
        p.rows.emplace_back(row.begin(), row.end());
        p.lines.push_back(line);
    });
    return p;
}

TEST(PackagedTableParserTest, RecordsFieldsAndLineEnds) {
    struct Case {
        const char* name;
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"lf", "desc\nA;B\n1;2\n3;4", {{"1", "2"}, {"3", "4"}}},
        {"crlf and cr", "desc\r\nA;B\r1;2\r\n3;4\r\n", {{"1", "2"}, {"3", "4"}}},
        {"bom",
         "\xEF\xBB\xBF"
         "desc\nA;B\n1;2\n",
         {{"1", "2"}}},
        {"spaces trimmed, tabs kept", "d\nA;B\n  42  ; a b \t\n", {{"42", "a b \t"}}},
        {"blank records skipped", "\n  \nd\n\nA;B\n \n1;2\n\n", {{"1", "2"}}},
        {"quotes are ordinary", "d\nA;B\n\"x\";\"\"\n", {{"\"x\"", "\"\""}}},
        {"extra fields ignored", "d\nA;B\n1;2;3;4\n", {{"1", "2"}}},
        {"short record leaves cells empty",
         "d\nA;B;C\n1;2;3\n4\n",
         {{"1", "2", "3"}, {"4", "", ""}}},
        {"empty fields kept", "d\nA;B\n;\n", {{"", ""}}},
        // Separators just after a record's end belong to the next record.
        {"short records side by side",
         "d\nA;B;C\nx\n;;\ny;z\n1;2;3",
         {{"x", "", ""}, {"", "", ""}, {"y", "z", ""}, {"1", "2", "3"}}},
        {"long fields", "d\nA;B\n0123456789abcdefg;h\n", {{"0123456789abcdefg", "h"}}},
        {"only header", "d\nA;B\n", {}},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        EXPECT_FALSE(p.error) << c.name;
        EXPECT_EQ(p.rows, c.rows) << c.name;
    }
}

TEST(PackagedTableParserTest, HeaderKeys) {
    Parsed p = Parse("ignored;x\n A ;;B;A; \n1;2;3;4;5\n");
    EXPECT_EQ(p.idx.size(), 3u);  // "A", "" and "B"
    EXPECT_EQ(p.idx.at("A"), 0);  // a repeated key keeps its first position
    EXPECT_EQ(p.idx.at(""), 1);   // the empty key is registered once
    EXPECT_EQ(p.idx.at("B"), 2);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].size(), 5u);  // the header's field count
}

TEST(PackagedTableParserTest, FirstLineAsHeaderIsLost) {
    Parsed p = Parse("A;B\n1;2\n3;4\n");
    EXPECT_TRUE(p.idx.count("1"));
    EXPECT_EQ(p.rows, (Rows{{"3", "4"}}));
}

TEST(PackagedTableParserTest, LineNumbersCountPhysicalLines) {
    Parsed p = Parse("d\n\nA\n1\n\n2\n");
    EXPECT_EQ(p.lines, (std::vector<int32_t>{4, 6}));
}

TEST(PackagedTableParserTest, RecordLongerThanTheBufferStopsTheParse) {
    const std::string fits(PackagedTableParser::BufferSize, 'x');
    Parsed ok = Parse("d\nA\n" + fits + "\n");
    EXPECT_FALSE(ok.error);
    ASSERT_EQ(ok.rows.size(), 1u);
    EXPECT_EQ(ok.rows[0][0].size(), fits.size());

    // Characters, not bytes: 32,768 three-byte characters still fit.
    std::string wide;
    for (size_t i = 0; i < PackagedTableParser::BufferSize; ++i) wide += "雪";
    EXPECT_FALSE(Parse("d\nA\n" + wide + "\n").error);

    Parsed bad = Parse("d\nA\n1\n" + fits + "x\n2\n");
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(*bad.error, "CSV line #4 length exceedes buffer size (32768)");
    EXPECT_EQ(bad.rows, (Rows{{"1"}}));  // rows before it were delivered

    // The number is the record's: blank lines before it are not counted.
    Parsed afterBlanks = Parse("d\n\n  \nA\n\n1\n" + fits + "x\n");
    ASSERT_TRUE(afterBlanks.error);
    EXPECT_EQ(*afterBlanks.error, "CSV line #4 length exceedes buffer size (32768)");
}

}  // namespace
}  // namespace dh
