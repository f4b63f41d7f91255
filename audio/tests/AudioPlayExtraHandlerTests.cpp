/*
 * Checks the parsers that turn the text parameters of a sound handle into numbers. Text that
 * cannot be read gives zero and an error naming the handle id and the text, so a bad table row can
 * be found from the log.
 */
#include <gtest/gtest.h>

#include "audio/AudioPlayExtraHandler.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

class AudioPlayExtraHandlerTest : public EngineFixture {
  protected:
    AudioPlayExtraHandler& handler = AudioPlayExtraHandler::Instance();
};

TEST_F(AudioPlayExtraHandlerTest, ParametersParseOrReportAndGiveZero) {
    // Starting from −1 shows that the parser really wrote its results, zero included.
    int32_t group = -1, clip = -1;
    handler.ParseClipTypeParam("2|6", 1, group, clip);
    EXPECT_EQ(group, 2);
    EXPECT_EQ(clip, 6);
    // The two parts are parsed separately: the group 2 is kept and only the unreadable clip
    // becomes 0.
    handler.ParseClipTypeParam("2|x", 9, group, clip);
    EXPECT_EQ(group, 2);
    EXPECT_EQ(clip, 0);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "[Audio] ExecuteExtraHandle,ParseClipTypeParam, fail!! handelId: 9,value: 2|x"));
    EXPECT_EQ(handler.ParseGroupTypeValue("3", 1), 3);
    EXPECT_EQ(handler.ParseGroupTypeValue("music", 4), 0);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "[Audio] ExecuteExtraHandle,ParseGroupTypeValue, fail!! handelId: 4,value: music"));
    EXPECT_FLOAT_EQ(handler.ParseTimeParam("0.5", 1), 0.5f);
    EXPECT_EQ(handler.ParseTimeParam("", 5), 0.f);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "[Audio] ExecuteExtraHandle,ParseTimeParam, fail!! handelId: 5,value: "));
    EXPECT_FLOAT_EQ(handler.ParseVolumeParam("0.6", 1), 0.6f);
    EXPECT_EQ(handler.ParseVolumeParam("lots", 6), 0.f);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "[Audio] ExecuteExtraHandle,ParseVolumeParam, fail!! handelId: 6,value: lots"));
}

}  // namespace
}  // namespace dh::test
