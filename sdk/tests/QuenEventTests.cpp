/*
 * Tests how QuenEventHelper builds event arguments and event data, how that data turns into JSON,
 * and the rules for valid argument values. Mistakes in the input are expected as error lines in
 * the captured log, not as exceptions.
 */
#include <gtest/gtest.h>

#include "engine/testsupport/EngineFixture.h"
#include "sdk/QuenEventField.h"
#include "sdk/QuenEventHelper.h"
#include "sdk/QuenEventValidArgsAttribute.h"

namespace dh::test {
namespace {

using engine::LogLevel;

class QuenEventTest : public EngineFixture {};

TEST_F(QuenEventTest, ArgumentsComeInPairsOrNotAtAll) {
    using Args = QuenEventHelper::Args;
    // Four strings make two pairs, in order. A single one has no partner, so the result is empty
    // and the error names the count, 1.
    EXPECT_EQ(QuenEventHelper::CreateArgs({"a", "1", "b", "2"}), (Args{{"a", "1"}, {"b", "2"}}));
    EXPECT_TRUE(QuenEventHelper::CreateArgs({"a"}).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "参数数量不匹配 1"));
}

TEST_F(QuenEventTest, ARepeatedKeyKeepsTheSecondValueAndLogsOnce) {
    QuenEventData& data = QuenEventHelper::Create(QuenEventHelper::EventId_Guide);
    data.AddData("step", "1").AddData("step", "2");
    EXPECT_EQ(data.ToJson(), R"({"step":"2"})");
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "重复添加相同Key数据：step originValue1 newValue:2"),
              1u);
    // Create returns the same object for the same id and clears it, so a reference kept from an
    // earlier call loses its entries.
    EXPECT_EQ(&QuenEventHelper::Create(QuenEventHelper::EventId_Guide), &data);  // reused, emptied
    EXPECT_EQ(data.ToJson(), "{}");
}

TEST_F(QuenEventTest, ChineseTextIsWrittenUnescaped) {
    QuenEventData& data = QuenEventHelper::Create(QuenEventHelper::EventId_BuyItem);
    data.AddData("name", "糖果 \"大\"");
    // The Chinese characters stay as they are, while the quotes inside the value still get their
    // backslashes.
    EXPECT_EQ(data.ToJson(), "{\"name\":\"糖果 \\\"大\\\"\"}");
}

TEST_F(QuenEventTest, ValidArgsNeedAListAndAValueInIt) {
    EXPECT_TRUE(QuenEventValidArgsAttribute({"a", "b"}).IsValid("b"));
    EXPECT_FALSE(QuenEventValidArgsAttribute({"a"}).IsValid(""));
    // An empty list accepts nothing; it does not mean that every value is allowed.
    EXPECT_FALSE(QuenEventValidArgsAttribute({}).IsValid("a"));
    EXPECT_EQ(QuenEventField::GetPlatformID(), "1");  // Android
}

}  // namespace
}  // namespace dh::test
