/*
 * Feeds CSV text to PackagedTableParser and checks the rows, header positions, line numbers and
 * error that come back. Parse gathers everything one run delivers into a Parsed, and the tests
 * compare that with hand-written results. For random tables the expected rows come from
 * ReferenceRows, a plain second splitter that must follow the same format rules as the parser. A
 * change of the format therefore has to be made in both.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/PackagedTableParser.h"

namespace dh {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// rows and lines grow together, so lines[i] is the line number reported for rows[i]. error stays
// empty when the whole text was parsed.
struct Parsed {
    ColumnIndex idx;
    Rows rows;
    std::vector<int32_t> lines;
    std::optional<std::string> error;
};

Parsed Parse(std::string_view text) {
    // The callback copies each cell into a string of its own, so the rows stay valid after the
    // parser and the text are gone.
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
    // In each text the first record that is not blank is a description, the second is the header
    // and data starts at the third. The header's field count fixes the width of each row.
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

// The rows of `text` as the format describes them, split the plain way, line by line.
Rows ReferenceRows(std::string_view text) {
    // First pass: cut the text into records. LF, CR and CRLF each end one.
    std::vector<std::string> records;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            current += c;
            continue;
        }
        // Takes CRLF as one end. An empty record between the two would be dropped as blank below
        // anyway.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        records.push_back(current);
        current.clear();
    }
    // The last record may lack a line end.
    if (!current.empty()) records.push_back(current);
    // Strips spaces only, so a tab at the edge of a field stays.
    const auto trim = [](std::string s) {
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    Rows rows;
    size_t columns = 0;
    int number = 0;
    for (const std::string& record : records) {
        // Blank records are dropped before they are counted, so they never take the place of the
        // description or the header. A record of ";" is not blank and gives two empty fields.
        if (trim(record).empty()) continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t semi; (semi = record.find(';', start)) != std::string::npos; start = semi + 1)
            fields.push_back(trim(record.substr(start, semi - start)));
        // What follows the last semicolon is a field too, even when empty: "a;" gives "a" and "".
        fields.push_back(trim(record.substr(start)));
        // number is 0 at the description and already 2 when the header reaches the next test.
        if (number++ == 0) continue;
        if (number == 2) {
            columns = fields.size();
            continue;
        }
        // Pads or cuts to the header's width: under four columns "1;2" becomes 1, 2 and two empty
        // cells, and a fifth field is lost.
        fields.resize(columns);
        rows.push_back(fields);
    }
    return rows;
}

TEST(PackagedTableParserTest, GeneratedTablesSplitLikeTheReference) {
    // Fields of every length around the 16-byte steps of the scan, spaces, empty and blank
    // records, every line end, with and without a last line end.
    std::mt19937 rng(7);
    const char* const ends[] = {"\n", "\r\n", "\r"};
    for (int table = 0; table < 200; ++table) {
        const bool withCR = table % 2 == 1;
        std::string text = "d\nA;B;C;D\n";
        const int rows = static_cast<int>(rng() % 30);
        for (int r = 0; r < rows; ++r) {
            // Zero to six fields against four columns gives blank, short, exact and overlong
            // records.
            const int fields = static_cast<int>(rng() % 7);
            for (int f = 0; f < fields; ++f) {
                if (f > 0) text += ';';
                const size_t length = rng() % 40;
                for (size_t k = 0; k < length; ++k)
                    text += rng() % 6 == 0 ? ' ' : static_cast<char>('a' + rng() % 26);
            }
            text += withCR ? ends[rng() % 3] : "\n";
        }
        // Drops the last character of about half the tables. After CRLF this leaves a CR, which
        // still ends the record.
        if (rng() % 2 == 0 && !text.empty()) text.pop_back();
        Parsed p = Parse(text);
        EXPECT_FALSE(p.error) << text;
        EXPECT_EQ(p.rows, ReferenceRows(text)) << text;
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

// The parser can't tell a missing description: "A;B" is skipped as one, "1;2" becomes the header,
// and only "3;4" is left as data.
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

    // One character over the limit. The records are d, A, 1 and the long one, hence #4, and the
    // "2" after it is never delivered.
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
