/*
 * Checks number-to-text conversion, placeholder formatting and the splitter pool of StringHelper,
 * then the tagged value type UtilValueType. Expected texts are exact, since truncation, "True" for
 * a bool and placeholders left as they stand are behaviour that callers see. Bad input is reported
 * through the log and a plain return value, so those tests open a LogCapture before the call. The
 * pool outlives a single test, which is why the pool tests use different capacities.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/StringHelper.h"
#include "core/UtilValueType.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

using engine::LogCapture;
using engine::LogLevel;

TEST(StringHelperTest, IntegerText) {
    EXPECT_EQ(StringHelper::ToString_NoGC(0), "0");
    EXPECT_EQ(StringHelper::ToString_NoGC(-120), "-120");
    // The minimum of a signed type has no positive counterpart in that type, so a conversion that
    // simply negates would overflow here.
    EXPECT_EQ(StringHelper::ToString_NoGC(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(StringHelper::ToString_NoGC(std::numeric_limits<uint32_t>::max()), "4294967295");
    EXPECT_EQ(StringHelper::ToString_NoGC(std::numeric_limits<int64_t>::min()),
              "-9223372036854775808");
    EXPECT_EQ(StringHelper::ToString_NoGC(std::numeric_limits<uint64_t>::max()),
              "18446744073709551615");
}

TEST(StringHelperTest, FloatTextIsTruncatedToSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Digits are cut, never rounded, and trailing zeros are dropped: 123.456f is stored as about
    // 123.456001, four fraction digits give 123.4560, and the text is "123.456". Zeros right after
    // the point do not count towards the seven digits. Negative zero loses its sign.
    const Case cases[] = {
        {12.25f, "12.25"},
        {3.0f, "3"},
        {-1.5f, "-1.5"},
        {0.5f, "0.5"},
        {-0.5f, "-0.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.3333333"},
        {2.0f / 3.0f, "0.6666666"},        // truncated, not rounded
        {123.456f, "123.456"},             // at most 7 - 3 fraction digits
        {0.00012345678f, "0.0001234567"},  // 7 digits from the first non-zero one
        {1234567.5f, "1234567.5"},         // an integer part of 7 digits still shows a digit
        {16777216.0f, "16777216"},
    };
    for (const Case& c : cases) EXPECT_EQ(StringHelper::ToString_NoGC(c.value), c.text) << c.text;
}

TEST(StringHelperTest, FloatsWithoutAnIntegerPartAreWrittenPlainly) {
    EXPECT_EQ(StringHelper::ToString_NoGC(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(StringHelper::ToString_NoGC(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(StringHelper::ToString_NoGC(-std::numeric_limits<float>::infinity()), "-Infinity");
    // The float nearest to 1e20 is exactly this integer. The integer part is written in full,
    // without an exponent, so the seven-digit limit does not shorten it.
    EXPECT_EQ(StringHelper::ToString_NoGC(1e20f), "100000002004087734272");
}

TEST(StringHelperTest, AppendAddsToTheCallersBuffer) {
    std::string b = "x=";
    StringHelper::Append_NoGC(b, -7);
    b += ',';
    StringHelper::Append_NoGC(b, 2.75f);
    EXPECT_EQ(b, "x=-7,2.75");
}

TEST(StringHelperTest, DigitWritersReportOverflowAndBadArguments) {
    LogCapture log;
    std::array<char, 3> small{};
    EXPECT_EQ(StringHelper::GetCharArr(int64_t{12345}, small), 3);
    // When the array is too small the low digits survive: 12345 in three places keeps 345, and the
    // return value is the number of places filled.
    EXPECT_EQ(std::string(small.data(), 3), "345");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "计算出错，转化结果超出数值最大范围"));

    log.Clear();
    std::array<char, 64> arr{};
    // This overload writes only the digits of a fraction, so a value of 1 or more is refused with
    // 0 digits.
    EXPECT_EQ(StringHelper::GetCharArr(1.5f, arr, 0), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "方法参数错误，传参不能大于等于1 value：1.5"));

    // The next check looks for the same message as the first one, so the old records must go or it
    // would pass without a new error.
    log.Clear();
    EXPECT_EQ(StringHelper::GetCharArr(1.0f / 3.0f, small, 0), 3);  // array full before 7 digits
    EXPECT_EQ(std::string(small.data(), 3), "333");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "计算出错，转化结果超出数值最大范围"));
}

TEST(StringHelperTest, PlaceholderFormatting) {
    EXPECT_EQ(StringHelper::Format_NoGC("a{0}b{1}", 5, "x"), "a5bx");
    EXPECT_EQ(StringHelper::Format_NoGC("{1}{0}{1}", 1.5f, std::string("s")), "s1.5s");
    EXPECT_EQ(StringHelper::Format_NoGC("{3}|{6}", 1), "0|0");  // unused slots are integer zeros
    // The inner {0} of {{0}} is replaced and the outer braces stay. Slots run from 0 to 6, so {7}
    // is plain text, as is the unclosed {0.
    EXPECT_EQ(StringHelper::Format_NoGC("{{0}} {7} {0", 9), "{9} {7} {0");  // no escaping
    EXPECT_EQ(StringHelper::Format_NoGC("{0:N2}", 9), "{0:N2}");            // no specifiers
    EXPECT_EQ(StringHelper::Format_NoGC("{0}{1}{2}{3}{4}{5}{6}", 0, 1u, int64_t{2}, uint64_t{3},
                                        true, 2.5, 'c'),
              "0123True2.5c");
}

TEST(StringHelperTest, NullArgumentIsLoggedAndAppendsNothing) {
    LogCapture log;
    const char* nothing = nullptr;
    // The cast-free null variable keeps its type const char*, so this goes through the C string
    // case; the null int pointer below is handled alike, and a non-null pointer prints what it
    // points to.
    EXPECT_EQ(StringHelper::Format_NoGC("{0}", nothing), "");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "FormatAppend_NoGC(Null)"));
    const int* none = nullptr;
    EXPECT_EQ(StringHelper::Format_NoGC("<{0}>", none), "<>");
    int seven = 7;
    EXPECT_EQ(StringHelper::Format_NoGC("<{0}>", &seven), "<7>");
}

TEST(StringHelperTest, StringArrayFormatting) {
    std::vector<std::string> two{"a", "b"};
    // One to seven strings use plain replacement, in which "{{" has no special meaning and stays
    // doubled.
    EXPECT_EQ(StringHelper::Format_NoGC("{1}{0}{{", two), "ba{{");
    // Outside 1..7 strings the ordinary composite formatting applies.
    std::vector<std::string> eight{"0", "1", "2", "3", "4", "5", "6", "seven"};
    // Composite rules: {{x}} becomes {x}, {0,3} pads on the left to width 3, and {1,-3} pads on
    // the right.
    EXPECT_EQ(StringHelper::Format_NoGC("{7}|{{x}}|{0,3}|{1,-3}|", eight), "seven|{x}|  0|1  |");
    LogCapture log;
    EXPECT_EQ(StringHelper::Format_NoGC("{8}", eight), "{8}");
    EXPECT_EQ(StringHelper::Format_NoGC("{0}", std::vector<std::string>{}), "{0}");
    // Alignments of a million or more are refused, not padded (found by fuzzing).
    EXPECT_EQ(StringHelper::Format_NoGC("{0,999999}", eight).size(), 999999u);
    EXPECT_EQ(StringHelper::Format_NoGC("{0,1033333333}", eight), "{0,1033333333}");
    EXPECT_EQ(StringHelper::Format_NoGC("{0,-2147483648}", eight), "{0,-2147483648}");
    // Each refused format comes back unchanged and logs once: {8}, the empty vector and the two
    // huge alignments make 4. The width 999999 is accepted and logs nothing.
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "Format_NoGC: the format does not match"), 4u);
}

TEST(StringHelperTest, PoolHandsBackRecycledSplittersByCapacity) {
    auto first = StringHelper::GetTemp(8);
    StringSplitter* raw = first.get();
    StringHelper::RecycleTemp(std::move(first));
    auto other = StringHelper::GetTemp(9);
    EXPECT_NE(other.get(), raw);
    auto again = StringHelper::GetTemp(8);
    EXPECT_EQ(again.get(), raw);
    // The object behind raw is still held by "again", so a new splitter cannot happen to get the
    // same address.
    EXPECT_NE(StringHelper::GetTemp(8).get(), raw);  // the queue is empty again
    StringHelper::RecycleTemp(nullptr);              // ignored
}

TEST(StringHelperTest, GrownSplitterReturnsShrunkUnderTheCapacityItWasFetchedWith) {
    auto ss = StringHelper::GetTemp(1);
    // Three pieces do not fit in a capacity of 1, so the buffer grows; the splitter must still go
    // back under 1, the size it was asked for.
    ASSERT_EQ(ss->SafeSplit("a;b;c", ';'), 3);
    StringSplitter* raw = ss.get();
    StringHelper::RecycleTemp(std::move(ss));
    auto again = StringHelper::GetTemp(1);
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->Capacity(), 1);
    EXPECT_EQ(again->Split("a;b", ';'), StringSplitter::OutOfRange);  // as small as asked for
}

TEST(StringHelperTest, PoolStaysBoundedOverManyWideParses) {
    std::string wide = "0";
    // Builds 1002 pieces, "0" to "1001". Starting at 256, the buffer doubles to 512 and then 1024,
    // which is why the pool for 1024 is checked at the end.
    for (int i = 1; i < 1002; ++i) wide += ";" + std::to_string(i);
    for (int i = 0; i < 10000; ++i) {
        auto ss = StringHelper::GetTemp(256);
        ASSERT_EQ(ss->SafeSplit(wide, ';'), 1002);
        StringHelper::RecycleTemp(std::move(ss));
    }
    // Many splitters handed back at once: only a few are kept.
    std::vector<std::unique_ptr<StringSplitter>> held;
    // All twenty are taken before one is returned, so the pool cannot serve them by handing the
    // same splitter out again, and returning them exceeds its limit.
    for (int i = 0; i < 20; ++i) held.push_back(StringHelper::GetTemp(256));
    for (auto& ss : held) StringHelper::RecycleTemp(std::move(ss));
    EXPECT_EQ(StringHelper::PooledTemps(256), StringHelper::MaxPooledPerCapacity);
    EXPECT_EQ(StringHelper::PooledTemps(1024), 0u);  // no grown splitter is kept under its new size
    EXPECT_EQ(StringHelper::GetTemp(256)->Capacity(), 256);
}

TEST(UtilValueTypeTest, TaggedAccess) {
    // The tag VT decides which getter answers; the others return their type's default instead of
    // converting.
    UtilValueType i(42);
    EXPECT_EQ(i.VT, UtilValueType::INT);
    EXPECT_EQ(i.GetInt(), 42);
    EXPECT_EQ(i.GetFloat(), 0.0f);
    EXPECT_EQ(i.GetString(), "");
    i.SetValue(std::string("s"));  // stored, but the tag still says INT
    EXPECT_EQ(i.GetString(), "");
    EXPECT_EQ(i.strValue, "s");

    // A literal converts to bool by a built-in conversion, which C++ prefers over the one to
    // std::string, so this checks that the string constructor is chosen.
    UtilValueType s("text");
    EXPECT_EQ(s.VT, UtilValueType::STRING);
    EXPECT_EQ(s.GetString(), "text");
    EXPECT_FALSE(s.GetBool());

    // Built from the tag alone, the value starts as false; SetValue(true) is readable because the
    // tag already says BOOL.
    UtilValueType b(UtilValueType::BOOL);
    EXPECT_FALSE(b.GetBool());
    b.SetValue(true);
    EXPECT_TRUE(b.GetBool());
    EXPECT_EQ(UtilValueType(2.5f).GetFloat(), 2.5f);
    EXPECT_EQ(UtilValueType(2.5f).VT, UtilValueType::FLOAT);
}

}  // namespace
}  // namespace dh
