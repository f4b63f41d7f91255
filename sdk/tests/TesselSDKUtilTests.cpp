#include <gtest/gtest.h>

#include "sdk/TesselSDKUtil.h"

namespace dh {
namespace {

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
    auto map = TesselSDKUtil::stringToDictionary("what=3&code=0&msg={\"a\":\"x&y\"}\nmore");
    EXPECT_EQ(map["what"], "3");
    EXPECT_EQ(map["code"], "0");
    EXPECT_EQ(map["msg"], "{\"a\":\"x&y\"}\nmore");
    EXPECT_TRUE(TesselSDKUtil::stringToDictionary(nullptr).empty());
}

TEST(TesselSDKUtil, ATextThatIsNoMessageGivesTheDefaultsAndAConsoleLine) {
    testing::internal::CaptureStdout();
    auto map = TesselSDKUtil::stringToDictionary("hello");
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(map["what"], "1000");
    EXPECT_EQ(map["code"], "1000");
    EXPECT_EQ(map["msg"], "default1000");
    EXPECT_NE(console.find(" Exception caught."), std::string::npos);
}

TEST(TesselSDKUtil, Base64OfUtf8TextRoundTrips) {
    EXPECT_EQ(TesselSDKUtil::Base64Encode("糖果"), "57OW5p6c");
    EXPECT_EQ(TesselSDKUtil::Base64Decode("57OW5p6c"), "糖果");
    EXPECT_EQ(TesselSDKUtil::Base64Encode(""), "");
    EXPECT_EQ(TesselSDKUtil::Base64Decode(""), "");
}

}  // namespace
}  // namespace dh
