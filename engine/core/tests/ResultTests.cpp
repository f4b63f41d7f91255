/*
 * Checks that a Result tells success from failure by its state and not by its text, even when the
 * value is itself a string.
 */
#include <gtest/gtest.h>

#include "engine/core/Result.h"

namespace dh::engine {
namespace {

TEST(ResultTest, TextValueAndFailureTextNeverMix) {
    Result<std::string> value = std::string("a text");
    Result<std::string> failed = Failure{"a reason"};
    ASSERT_TRUE(value.Ok());
    EXPECT_EQ(value.Value(), "a text");
    EXPECT_EQ(value.Error(), "");
    ASSERT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Error(), "a reason");
    EXPECT_THROW((void)failed.Value(), std::bad_optional_access);
}

TEST(ResultTest, FailureWithoutTextIsStillAFailure) {
    // A failure's text may be empty, so an empty Error() does not prove success; ask Ok().
    EXPECT_FALSE(Result<int>(Failure{}).Ok());
    EXPECT_FALSE(Result<void>(Failure{}).Ok());
    EXPECT_TRUE(Result<void>().Ok());
}

}  // namespace
}  // namespace dh::engine
