/*
 * Checks the table reader through TestTable: the cell parsers, the packaged and local ways of
 * loading, and the handling of missing or broken input. Parser tests call static functions or feed
 * text to ParsePackagedText, which needs neither a source nor a file. Load tests go through
 * loadConfig or loadConfigAsync and step frames until the callback has run. A rule shared by the
 * failure tests is that a load still completes, leaving the table marked as parsed, so that a
 * waiting caller can go on.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <variant>

#include "ConfigTestSupport.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// A description line, the header line, then three rows. The keys 5, 3, 9 are unsorted on purpose
// of the order check: file order can be told apart from key order.
constexpr const char* kTable = "描述;名字;数值\nID;Name;Value\n5;five;50\n3;three;30\n9;nine;90\n";

class ConfigReaderTest : public ConfigFixture {};

TEST_F(ConfigReaderTest, ValueParsers) {
    // GetInts keeps the place of a bad piece and puts 0 there, so the list is as long as the cell
    // has pieces. Spaces around a number and a leading plus are accepted.
    EXPECT_EQ(TestTable::GetInts("1,x,3", ','), (std::vector<int32_t>{1, 0, 3}));
    EXPECT_TRUE(TestTable::GetInts("", ',').empty());
    EXPECT_EQ(TestTable::GetInts("-4|+5| 6 ", '|'), (std::vector<int32_t>{-4, 5, 6}));
    EXPECT_EQ(TestTable::GetStrings("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(TestTable::GetStrings("", ',').empty());
    // Floats follow the same rule as integers: the bad piece x becomes 0 and keeps its place.
    EXPECT_EQ(TestTable::GetFloats("1.5,x,-2"), (std::vector<float>{1.5f, 0.0f, -2.0f}));
    // The word true counts in any of these letter cases; other words, such as yes, read as false.
    EXPECT_EQ(TestTable::GetBooleans("TRUE,false,yes,True"),
              (std::vector<bool>{true, false, false, true}));

    // Each piece becomes an int32 if it is one that fits, and text otherwise. An empty cell gives
    // no list at all, unlike the other parsers, which give an empty one.
    auto list = TestTable::GetArrayList("12,ab,,99999999999");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ(std::get<int32_t>((*list)[0]), 12);
    EXPECT_EQ(std::get<std::string>((*list)[1]), "ab");
    EXPECT_EQ(std::get<std::string>((*list)[2]), "");  // an empty piece is the empty text
    EXPECT_EQ(std::get<std::string>((*list)[3]), "99999999999");  // beyond int32: text
    EXPECT_FALSE(TestTable::GetArrayList(""));
}

TEST_F(ConfigReaderTest, ListCellsReadLikeTheVectorParsers) {
    TestTable table;
    for (const char* text : {"1,x,3", "", "-4|+5| 6 ", "a,,b", ",", "7", "1|2,3"}) {
        // Every text is read with both separators, so "1|2,3" is cut once at the comma and once at
        // the bar, and most texts also meet a separator they do not contain.
        for (char split : {',', '|'}) {
            const CellList<int32_t> ints = table.IntList(text, split);
            EXPECT_EQ(ints, TestTable::GetInts(text, split)) << text;
            const CellList<std::string_view> texts = table.TextList(text, split);
            const std::vector<std::string> expected = TestTable::GetStrings(text, split);
            ASSERT_EQ(texts.size(), expected.size()) << text;
            for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], expected[i]) << text;
        }
    }
}

TEST_F(ConfigReaderTest, NumberCellsParseLikeFromChars) {
    // Every decimal of up to six digits, with the '.' at every place and with a sign, reads as
    // exactly the float that from_chars gives.
    for (int32_t n = 0; n < 1000000; n += (n < 20000 ? 1 : 37)) {
        // Numbers below 20000 are all tried, then every 37th, to keep the run short. For 123 the
        // loop makes "0.123", "1.23", "12.3" and "123", each also with a minus sign.
        const std::string digits = std::to_string(n);
        for (size_t dot = 0; dot <= digits.size(); ++dot) {
            std::string text = digits;
            if (dot < digits.size()) text.insert(dot == 0 ? 0 : dot, dot == 0 ? "0." : ".");
            for (const std::string& t : {text, "-" + text}) {
                float expected = 0;
                std::from_chars(t.data(), t.data() + t.size(), expected);
                const float got = TestTable::ParseFloat(t);
                // The bytes are compared because == treats 0 and -0 as equal, while "-0" has to
                // keep its sign.
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t;
            }
        }
    }
    struct IntCase {
        const char* text;
        int32_t value;
    };
    // A number beyond int32, such as 2147483648, gives 0 and is not clamped, and trailing letters
    // make the whole cell 0. The smallest value is written as a difference because 2147483648 does
    // not fit an int.
    for (const IntCase& c : std::initializer_list<IntCase>{{"0", 0},
                                                           {"007", 7},
                                                           {"999999999", 999999999},
                                                           {"2147483647", 2147483647},
                                                           {"2147483648", 0},
                                                           {"-2147483648", -2147483647 - 1},
                                                           {" 42 ", 42},
                                                           {"+5", 5},
                                                           {"4x", 0},
                                                           {"", 0}})
        EXPECT_EQ(TestTable::ParseInt(c.text), c.value) << c.text;
    // These shapes fall outside the loop above: a missing digit before or after the point, an
    // exponent, many digits, a leading space. For "-" and "." from_chars leaves expected at 0, so
    // the parser must give 0 too.
    for (const char* odd : {".5", "5.", "1e3", "12345678.5", "0.000000001", " 2.5", "-", "."}) {
        float expected = 0;
        std::string_view s = odd;
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        // from_chars does not skip leading spaces, so they have been removed from the expected
        // side first.
        std::from_chars(s.data(), s.data() + s.size(), expected);
        EXPECT_EQ(TestTable::ParseFloat(odd), expected) << odd;
    }
}

TEST_F(ConfigReaderTest, ParseStrReportsAndSkipsBadElements) {
    TestTable table;
    // The 7 must disappear, since ParseStr replaces the contents of the list. Unlike GetInts it
    // drops the bad piece instead of storing 0, and its error quotes the whole cell.
    std::vector<int32_t> ints{7};
    table.ParseStr("1,x,3", ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/Config/Test.csv中的1,x,3解析失败，请检查配置"));
    std::vector<float> floats{1.0f};
    table.ParseStr("", floats);
    EXPECT_TRUE(floats.empty());
    table.ParseStr("0.5,,2", floats);
    EXPECT_EQ(floats, (std::vector<float>{0.5f, 2.0f}));
}

TEST_F(ConfigReaderTest, PackagedLoadThroughAssetLoading) {
    source->Put("/Config/Test.csv", kTable);
    auto table = std::make_shared<TestTable>();
    bool called = false;
    ASSERT_TRUE(RunToEnd(table->loadConfigAsync([&] { called = true; })));
    // The callback is waited for separately, so the test does not depend on its having run by the
    // time the routine ends.
    EXPECT_TRUE(StepUntil([&] { return called; }));
    EXPECT_TRUE(table->hasParse());
    EXPECT_EQ(source->Requests(), (std::vector<std::string>{"/Config/Test.csv"}));
    std::vector<int32_t> order;
    for (TestRow* r : table->GetAllDataList()) order.push_back(r->id);
    EXPECT_EQ(order, (std::vector<int32_t>{5, 3, 9}));  // file order
    EXPECT_EQ(table->GetInfoById(3)->name, "three");
}

// The asset is available, but a synchronous load in packaged mode makes no request and leaves the
// table parsed and empty.
TEST_F(ConfigReaderTest, SynchronousPackagedLoadReadsNothing) {
    source->Put("/Config/Test.csv", kTable);
    TestTable table;
    table.loadConfig();
    EXPECT_TRUE(table.hasParse());
    EXPECT_TRUE(table.allConfigs().empty());
    EXPECT_TRUE(source->Requests().empty());
}

TEST_F(ConfigReaderTest, LookupsReportMissingKeys) {
    TestTable table;
    table.ParsePackagedText(kTable);
    // Lookups by number and by text each return null and log one error with the key that was asked
    // for.
    EXPECT_EQ(table.GetInfoById(4), nullptr);
    EXPECT_EQ(table.GetInfoById("x"), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"config:/Config/Test.csv find key err: 4",
                                        "config:/Config/Test.csv find key err: x"}));
}

TEST_F(ConfigReaderTest, MissingColumnReadsTheFirstField) {
    TestTable table;
    table.ParsePackagedText("d\nID;Name\n7;seven\n");
    // Value is not in the header, so its cell is taken from the first field, which is the ID 7.
    EXPECT_EQ(table.GetInfoById(7)->value, 7);
    EXPECT_EQ(log.CountPrefix(LogLevel::Info, "<color=red>cant find key: Value </color>"), 1u);
}

TEST_F(ConfigReaderTest, AMissingColumnIsReportedOncePerParse) {
    TestTable table;
    // Three rows lack the column but log it once; the next parse logs it again, which brings the
    // count to 2.
    table.ParsePackagedText("d\nID;Name\n1;a\n2;b\n3;c\n");
    EXPECT_EQ(log.CountPrefix(LogLevel::Info, "<color=red>cant find key: Value </color>"), 1u);
    EXPECT_EQ(table.GetInfoById(3)->value, 3);  // every row reads its first field
    table.ParsePackagedText("d\nID;Name\n4;d\n");
    EXPECT_EQ(log.CountPrefix(LogLevel::Info, "<color=red>cant find key: Value </color>"), 2u);
    table.ParsePackagedText("d\nID;Value\n5;50\n");  // found again: the column moved
    EXPECT_EQ(table.GetInfoById(5)->value, 50);
    EXPECT_EQ(log.CountPrefix(LogLevel::Info, "<color=red>cant find key: Name </color>"), 1u);
}

TEST_F(ConfigReaderTest, EmptyPathCompletesAtOnceInBothForms) {
    // With an empty path there is nothing to read, so both forms mark the table as parsed without
    // any request.
    TestTable sync("");
    sync.loadConfig();
    EXPECT_TRUE(sync.hasParse());
    auto async = std::make_shared<TestTable>("");
    bool called = false;
    EXPECT_TRUE(RunToEnd(async->loadConfigAsync([&] { called = true; })));
    EXPECT_TRUE(called);
    EXPECT_TRUE(async->hasParse());
    EXPECT_TRUE(source->Requests().empty());
}

TEST_F(ConfigReaderTest, MissingAssetIsReportedAndCompletesEmpty) {
    auto table = std::make_shared<TestTable>();
    bool called = false;
    CoroutineManager::StartCoroutine(table->loadConfigAsync([&] { called = true; }));
    EXPECT_TRUE(StepUntil([&] { return called; }));
    EXPECT_TRUE(table->hasParse());
    EXPECT_TRUE(table->allConfigs().empty());
    // The failure is logged with the address, and the callback has run all the same.
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "config:/Config/Test.csv load failed: no asset at address /Config/Test.csv"));
}

TEST_F(ConfigReaderTest, AssetThatNeverArrivesTimesOut) {
    source->SetHolding(true);
    // The source never answers, so the limit of 2 s decides: at 1.5 s the load is still running,
    // and at 2.5 s it has been given up and the callback has run.
    Manager().SetTableLoadTimeout(2.0);
    auto table = std::make_shared<TestTable>();
    bool called = false;
    CoroutineManager::StartCoroutine(table->loadConfigAsync([&] { called = true; }));
    StepSeconds(1.5);
    EXPECT_FALSE(called);
    EXPECT_TRUE(table->isLoading());
    StepSeconds(1.0);
    EXPECT_TRUE(called);
    EXPECT_FALSE(table->isLoading());
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "config:/Config/Test.csv load failed: no answer within 2 s"));
}

TEST_F(ConfigReaderTest, DuplicateKeyRejectsOnlyThatRow) {
    TestTable table;
    // Lines are counted from 1 with the description and header included, so the repeated key is on
    // row 5. The first row with a key wins, and the row after the duplicate is still read.
    table.ParsePackagedText("d\nID;Name\n1;a\n2;b\n1;again\n3;c\n");
    EXPECT_EQ(table.allConfigs().size(), 3u);
    EXPECT_EQ(table.GetInfoById(1)->name, "a");
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "config:/Config/Test.csv row 5 rejected, duplicate key: 1"));
}

TEST_F(ConfigReaderTest, ShortRecordDoesNotCarryThePreviousValues) {
    TestTable table;
    // The second record has one field. Its name and value must be empty and 0, not the "a" and 10
    // of the row before.
    table.ParsePackagedText("d\nID;Name;Value\n1;a;10\n2\n");
    EXPECT_EQ(table.GetInfoById(2)->name, "");
    EXPECT_EQ(table.GetInfoById(2)->value, 0);
}

TEST_F(ConfigReaderTest, TooLongRecordStopsTheTableButItCompletes) {
    source->Put("/Config/Test.csv", "d\nID;Name\n1;a\n2;" + std::string(40000, 'x') + "\n3;c\n");
    auto table = std::make_shared<TestTable>();
    bool called = false;
    CoroutineManager::StartCoroutine(table->loadConfigAsync([&] { called = true; }));
    EXPECT_TRUE(StepUntil([&] { return called; }));
    EXPECT_EQ(table->allConfigs().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CSV line #4 length exceedes buffer size (32768)"));
}

TEST_F(ConfigReaderTest, LocalFileMode) {
    Manager().SetIsEditorRead(true);
    // In the file the first name is """hi""", a quoted field whose doubled quotes stand for single
    // ones. The second holds a backslash and an n, which are read as a line break.
    WriteLocal("/Config/Test.csv", "d\r\nID;Name;Value\r\n1;\"\"\"hi\"\"\";5\r\n2;a\\nb;6\r\n");
    TestTable table;
    table.loadConfig();
    EXPECT_TRUE(table.hasParse());
    ASSERT_EQ(table.allConfigs().size(), 2u);
    EXPECT_EQ(table.GetInfoById(1)->name, "\"hi\"");
    EXPECT_EQ(table.GetInfoById(2)->name, "a\nb");
    WriteLocal("/Config/Test.csv", "d\nID\n3\n");
    table.loadConfig();  // parsed already: not read again
    EXPECT_EQ(table.allConfigs().size(), 2u);
}

TEST_F(ConfigReaderTest, MissingLocalFileIsReportedAndTheAsyncLoadStillCompletes) {
    Manager().SetIsEditorRead(true);
    auto table = std::make_shared<TestTable>();
    bool called = false;
    CoroutineManager::StartCoroutine(table->loadConfigAsync([&] { called = true; }));
    // Parsing and completion are separate steps: after the first 0.1 s the empty table is marked
    // as parsed, but the callback is still to come.
    StepSeconds(0.1);
    EXPECT_TRUE(table->hasParse());
    EXPECT_FALSE(called);  // a further 0.1 s before the completion
    StepSeconds(0.1);
    EXPECT_TRUE(called);
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "<color=red>cant find configPath: /Config/Test.csv </color>"));
}

TEST_F(ConfigReaderTest, BlankLineBeforeTheHeaderDependsOnTheMode) {
    const std::string text = "d\n\nID;Name\n1;a\n";
    TestTable packaged;
    // The packaged reader skips the blank line, so ID and Name are found as the header.
    packaged.ParsePackagedText(text);
    EXPECT_EQ(packaged.GetInfoById(1)->name, "a");

    Manager().SetIsEditorRead(true);
    WriteLocal("/Config/Test.csv", text);
    TestTable local;
    local.loadConfig();
    EXPECT_TRUE(local.idxDic().empty());  // the empty line took the header's place
    ASSERT_FALSE(local.seen.empty());
    // The real header line therefore arrives as the first data row.
    EXPECT_EQ(local.seen[0], (std::vector<std::string>{"ID", "Name"}));
}

TEST_F(ConfigReaderTest, ClearConfigKeepsHasParse) {
    TestTable table;
    table.ParsePackagedText(kTable);
    // The flag is set by hand so that the test can show it surviving: ClearConfig drops the rows,
    // the column index and the path, but not this flag.
    table.SetHasParse(true);
    table.ClearConfig();
    EXPECT_TRUE(table.allConfigs().empty());
    EXPECT_TRUE(table.idxDic().empty());
    EXPECT_EQ(table.configPath(), "");
    EXPECT_TRUE(table.hasParse());
}

}  // namespace
}  // namespace dh::test
