/*
 * Tests the SDK's text formats in both directions: maps written as pairs, result messages split
 * into three entries, and Base64. The message reader is also compared with std::regex and given
 * texts of several megabytes.
 */
#include <gtest/gtest.h>

#include <regex>

#include "sdk/TesselSDKUtil.h"

namespace dh {
namespace {

// The numbers in the list are running lengths of the text, not lengths of single values: "a=1"
// ends at 3, and "a=1&b=x=y" at 9, which gives "3|9".
TEST(TesselSDKUtil, AMapBecomesPairsWithTheLengthListOnlyWhenAValueHoldsASeparator) {
    const struct {
        TesselSDKUtil::StringMap map;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{{"a", "1"}, {"b", "x=y"}}, "a=1&b=x=y&<<<<keysplit>>>>=3|9"},
        {{{"a", "1"}, {"b", "2"}}, "a=1&b=2"},
        {{{"q", "x&y"}}, "q=x&y&<<<<keysplit>>>>=5"},
        {{{"k=", "v"}}, "k==v"},  // only values count
    };
    for (const auto& c : cases) EXPECT_EQ(TesselSDKUtil::dictionaryToString(c.map), c.text);
    EXPECT_EQ(TesselSDKUtil::dictionaryToString(nullptr), "");
}

TEST(TesselSDKUtil, AMessageSplitsIntoWhatCodeAndAMsgThatMaySpanLines) {
    // The message part takes everything after "&msg=", so its own "&" and the line break stay in
    // it.
    auto map = TesselSDKUtil::stringToDictionary("what=3&code=0&msg={\"a\":\"x&y\"}\nmore");
    EXPECT_EQ(map["what"], "3");
    EXPECT_EQ(map["code"], "0");
    EXPECT_EQ(map["msg"], "{\"a\":\"x&y\"}\nmore");
    // Null returns before matching starts, hence an empty map and not the defaults.
    EXPECT_TRUE(TesselSDKUtil::stringToDictionary(nullptr).empty());
}

TEST(TesselSDKUtil, ATextThatIsNoMessageGivesTheDefaultsAndAConsoleLine) {
    // The reader reports a failed match on std::cout, so the output is captured to check it.
    testing::internal::CaptureStdout();
    auto map = TesselSDKUtil::stringToDictionary("hello");
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(map["what"], "1000");
    EXPECT_EQ(map["code"], "1000");
    EXPECT_EQ(map["msg"], "default1000");
    EXPECT_NE(console.find(" Exception caught."), std::string::npos);
}

TEST(TesselSDKUtil, Base64OfUtf8TextRoundTrips) {
    // Two characters of three UTF-8 bytes each make six bytes, hence eight Base64 characters
    // without padding.
    EXPECT_EQ(TesselSDKUtil::Base64Encode("糖果"), "57OW5p6c");
    EXPECT_EQ(TesselSDKUtil::Base64Decode("57OW5p6c"), "糖果");
    EXPECT_EQ(TesselSDKUtil::Base64Encode(""), "");
    EXPECT_EQ(TesselSDKUtil::Base64Decode(""), "");
}

// The reading is the regular expression's, checked against std::regex itself on the cases
// where the two could part: repeated separators, line breaks before and after "&msg=", a
// second message on a later line.
TEST(TesselSDKUtil, AMessageReadsAsTheRegularExpressionReadsIt) {
    const std::regex pattern("what=(.*)&code=(.*)&msg=([\\s\\S]*)");
    // With repeated separators the last ones win: the second case reads as what "1&code=2", code
    // "3&msg=a", msg "b". In the fourth the line ends before "&msg=", so nothing matches; in the
    // fifth the first line fails and the second gives 2, 0 and "ok".
    const char* cases[] = {
        "what=3&code=0&msg=x",
        "what=1&code=2&code=3&msg=a&msg=b",
        "what=1&code=2&msg=a\n&msg=b",
        "what=1&code=2\n&msg=a",
        "what=1\nwhat=2&code=0&msg=ok",
        "xxwhat=what=1&code=&msg=",
        "what=1&code=2&msg=\r\nmore\rlines",
        "what=1&code=&msg&msg=2",
        "what=&code=&msg=&code=&msg=",
        "what=1&code=2&ms",
    };
    testing::internal::CaptureStdout();
    for (const char* text : cases) {
        std::cmatch match;
        auto map = TesselSDKUtil::stringToDictionary(text);
        if (std::regex_search(text, match, pattern)) {
            EXPECT_EQ(map["what"], match[1].str()) << text;
            EXPECT_EQ(map["code"], match[2].str()) << text;
            EXPECT_EQ(map["msg"], match[3].str()) << text;
        } else {
            // The pattern finds nothing, so the reader must have fallen back to its defaults.
            EXPECT_EQ(map["msg"], "default1000") << text;
        }
    }
    testing::internal::GetCapturedStdout();
}

TEST(TesselSDKUtil, AVeryLongMessageIsRead) {
    // 4 << 20 is 4,194,304 characters. The long text is tried first as msg, which is taken as the
    // rest of the text, then as what, which lies in the line searched for separators.
    const std::string msg(4 << 20, 'x');
    auto map = TesselSDKUtil::stringToDictionary(("what=3&code=0&msg=" + msg).c_str());
    EXPECT_EQ(map["msg"], msg);
    const std::string what(4 << 20, 'w');
    map = TesselSDKUtil::stringToDictionary(("what=" + what + "&code=0&msg=1").c_str());
    EXPECT_EQ(map["what"], what);
}

}  // namespace
}  // namespace dh
