// A key reads as pressed down only during the frame it went down in.
#include <gtest/gtest.h>

#include "engine/platform/Keyboard.h"
#include "engine/testsupport/EngineFixture.h"

namespace {

using dh::engine::Keyboard;

class KeyboardTest : public dh::test::EngineFixture {};

TEST_F(KeyboardTest, AKeyIsDownForTheFrameItWentDownIn) {
    constexpr int32_t kEscape = 27, kSpace = 32;
    Keyboard::PressDown(kEscape);
    EXPECT_TRUE(Keyboard::GetKeyDown(kEscape));
    EXPECT_FALSE(Keyboard::GetKeyDown(kSpace));
    Step();
    EXPECT_FALSE(Keyboard::GetKeyDown(kEscape));
    Keyboard::PressDown(kEscape);
    EXPECT_TRUE(Keyboard::GetKeyDown(kEscape));
}

}  // namespace
