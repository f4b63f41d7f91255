/*
 * Pins the exact text LogUtility::BuildString makes, since spaces and line breaks depend on the
 * overload the arguments pick, then sends messages through the log calls and looks for them by
 * level in an engine::LogCapture set up beforehand.
 */
#include <gtest/gtest.h>

#include "core/LogUtility.h"

namespace dh {
namespace {

TEST(LogUtilityTest, PieceCountsFollowTheOverloadSet) {
    EXPECT_EQ(LogUtility::BuildString({"a", "b"}), "a b ");  // list form: a space after each
    EXPECT_EQ(LogUtility::BuildString("a", "b"), "ab");      // fixed two-piece form
    EXPECT_EQ(LogUtility::BuildString(true, "x"), "x\n");    // single piece with a line break
    EXPECT_EQ(LogUtility::BuildString(false, "x"), "x");
    EXPECT_EQ(LogUtility::BuildString(true, "a", "b"), "a\nb\n");
    EXPECT_EQ(LogUtility::BuildString("a", "b", "c", "d", "e"), "a b c d e ");
    // The list form keeps its space after each piece even when a line break follows, unlike the
    // fixed form above, which puts the break right after the piece.
    EXPECT_EQ(LogUtility::BuildString(true, {"a", "b"}), "a \nb \n");
    EXPECT_EQ(LogUtility::BuildString(), "");
    EXPECT_EQ(LogUtility::BuildString(std::initializer_list<std::string_view>{}), "");
    std::vector<std::string> array{"p", "q"};
    EXPECT_EQ(LogUtility::BuildString(std::span<const std::string>(array), true), "p\nq\n");
    EXPECT_EQ(LogUtility::BuildString(std::span<const std::string>(array), false), "pq");
}

TEST(LogUtilityTest, ObjectsAndNullsAsText) {
    const char* nothing = nullptr;
    EXPECT_EQ(LogUtility::BuildString("n=", 5, nothing), "n=5");
    EXPECT_EQ(LogUtility::BuildString(1.5f, true), "1.5True");
}

TEST(LogUtilityTest, LevelsAndFormatsReachTheEngineLog) {
    engine::LogCapture capture;
    LogUtility::Log("a", "b");
    LogUtility::LogWarning("w");
    // {5} has no matching argument and stays in the text as written, while doubled braces shrink
    // to single ones.
    LogUtility::LogErrorFormat("{0} of {1}, {{literal}} {5}", 3, "x");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "ab"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "w"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "3 of x, {literal} {5}"));
}

}  // namespace
}  // namespace dh
