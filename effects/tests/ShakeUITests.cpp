/*
 * These tests run a UI shake with fixed frame times and compare the element's anchored position
 * and rotation with known points of the swing. The shake remembers the pose when it is enabled,
 * swings around it in cycles of falling amplitude, then restores it and disables itself. Settings
 * therefore have to be in place before enabling. The cases also cover cycle rounding, one-sided
 * swings, unscaled time, restarting and a cycle time of zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/ShakeUI.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

// An exact binary fraction, so frame times add up without rounding error and four frames make
// exactly one cycle of 0.25 s.
constexpr double kSixteenth = 1.0 / 16;

// Starts the element from a pose that is neither at zero nor unrotated, so returning to the start
// cannot be confused with being reset. The start rotation is read back from the transform, which
// allows exact comparison later.
class ShakeUITest : public test::EngineFixture {
  protected:
    ShakeUITest() {
        element = engine::GameObject::Create("badge");
        rect = &engine::EnsureRectTransform(*element);
        rect->SetAnchoredPosition({30, 40});
        rect->SetLocalEulerAngles({0, 0, 10});
        startRotation = rect->Rotation();
    }
    // Adds the shake disabled, configures it, then enables it (as an authored component would).
    ShakeUI* AddShake(void (*configure)(ShakeUI&)) {
        // Adding the component to an active object would enable it with default settings and
        // capture the pose before configure has run. The plain function pointer accepts only
        // lambdas without captures.
        element->SetActive(false);
        ShakeUI* s = element->AddComponent<ShakeUI>();
        configure(*s);
        element->SetActive(true);
        return s;
    }
    float OffsetX() const { return rect->AnchoredPosition().x - 30; }

    engine::GameObject* element;
    engine::RectTransform* rect;
    glm::quat startRotation;
};

TEST_F(ShakeUITest, SixCyclesShrinkByASixthEachAndEndAtTheStartPose) {
    ShakeUI* shake = AddShake([](ShakeUI& s) {
        s.positionShake = {12, 0, 0};
        s.cycleTime = 0.25f;
    });
    // A sixteenth into each cycle is a quarter swing: the offset is the cycle's amplitude.
    for (int cycle = 0; cycle < 6; ++cycle) {
        StepFrames(1, kSixteenth);
        // The peaks run 12, 10, 8, 6, 4, 2: each cycle loses a sixth of the full amplitude, not a
        // sixth of the previous one.
        EXPECT_FLOAT_EQ(OffsetX(), 12.0f * static_cast<float>(6 - cycle) / 6) << cycle;
        StepFrames(3, kSixteenth);
    }
    // Compared exactly, because the end must put back the remembered pose and not merely a swing
    // that has come close to zero.
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(30, 40));
    EXPECT_FALSE(shake->Enabled());
    EXPECT_EQ(shake->curCycle, 6);
}

TEST_F(ShakeUITest, DefaultTimingRunsOnePointTwoSecondsAndRestoresPositionAndAngles) {
    ShakeUI* shake = AddShake([](ShakeUI& s) {
        s.positionShake = {5, 3, 0};
        s.angleShake = {0, 0, 20};
    });
    StepSeconds(0.05, 0.05);  // a quarter cycle: the top of the swing
    EXPECT_NE(rect->AnchoredPosition(), glm::vec2(30, 40));
    EXPECT_NE(rect->Rotation(), startRotation);
    // A cycle lasts 0.2 s, so 1.1 s falls in the middle of the sixth. The next 0.15 s go to 1.25
    // s, a frame past the end, as steps of 0.05 do not add up exactly.
    StepSeconds(1.05, 0.05);
    EXPECT_TRUE(shake->Enabled());  // 1.1 s: the last cycle is still running
    StepSeconds(0.15, 0.05);
    EXPECT_FALSE(shake->Enabled());
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(30, 40));
    EXPECT_EQ(rect->Rotation(), startRotation);
}

TEST_F(ShakeUITest, FractionalCycleCountsRoundHalvesToEven) {
    const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {1.4f, 1}, {2.6f, 3}, {0.4f, 0}};
    for (auto [fraction, cycles] : cases) {
        engine::GameObject* go = engine::GameObject::Create("shaker");
        go->SetActive(false);
        ShakeUI* s = go->AddComponent<ShakeUI>();
        s->fCycleCount = fraction;
        s->positionShake = {1, 0, 0};
        s->cycleTime = 0.25f;
        go->SetActive(true);
        // The whole count is worked out from the fraction on activation, before any frame has run.
        EXPECT_EQ(s->cycleCount, cycles) << fraction;
        if (cycles == 0) {  // nothing to play: done in the first frame
            StepFrames(1, kSixteenth);
            EXPECT_FALSE(s->Enabled());
            continue;
        }
        // At four frames per cycle the shake must still run one frame before the end: for 2 cycles
        // that is frame 7, and frame 8 stops it.
        StepFrames(4 * cycles - 1, kSixteenth);
        EXPECT_TRUE(s->Enabled()) << fraction;
        StepFrames(1, kSixteenth);
        EXPECT_FALSE(s->Enabled()) << fraction;
    }
}

TEST_F(ShakeUITest, OneSidedSwingsNeverCrossTheStart) {
    AddShake([](ShakeUI& s) {
        s.positionShake = {8, 0, 0};
        s.cycleTime = 0.25f;
        // With both directions off, one cycle is a single swing out and back, so its peak comes at
        // half a cycle and not at a quarter.
        s.bothDir = false;
        s.fixShake = true;
    });
    StepFrames(2, kSixteenth);  // half a cycle: the top of the single swing
    EXPECT_FLOAT_EQ(OffsetX(), 8);
    for (int i = 0; i < 20; ++i) {
        StepFrames(1, kSixteenth);
        // The small tolerance allows for rounding where the swing touches the start.
        EXPECT_GE(OffsetX(), -1e-4f);
    }
}

TEST_F(ShakeUITest, UnscaledTimeShakesWhileTheGameIsPaused) {
    ShakeUI* shake = AddShake([](ShakeUI& s) {
        s.positionShake = {4, 0, 0};
        s.cycleTime = 0.25f;
        s.unscaleTime = true;
    });
    // Scaled time stops completely, so any movement from here on must come from unscaled time.
    Engine().SetTimeScale(0);
    StepFrames(1, kSixteenth);
    EXPECT_FLOAT_EQ(OffsetX(), 4);
    // The flag takes effect in mid-shake. Had time moved on, this frame would reach half a cycle,
    // where a two-sided swing passes through 0, so an offset still at 4 shows that it stood still.
    shake->unscaleTime = false;
    StepFrames(1, kSixteenth);
    EXPECT_FLOAT_EQ(OffsetX(), 4);  // scaled time stands still
}

TEST_F(ShakeUITest, RestartBeginsAgainFromTheRememberedPose) {
    ShakeUI* shake = AddShake([](ShakeUI& s) {
        s.positionShake = {12, 0, 0};
        s.cycleTime = 0.25f;
    });
    // Nine frames are two whole cycles and a quarter, so the element is at a peak, away from its
    // start, when Restart is called.
    StepFrames(9, kSixteenth);
    shake->Restart();
    EXPECT_EQ(shake->curCycle, 0);
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(30, 40));
    StepFrames(1, kSixteenth);
    EXPECT_FLOAT_EQ(OffsetX(), 12);
    // With the frame above that makes 31, well past the 24 that six cycles take, so the shake has
    // ended.
    StepFrames(30, kSixteenth);
    EXPECT_FALSE(shake->Enabled());
    // Moved while the shake is off, so the remembered pose is out of date and a restart that
    // reused it would jump back to (30, 40).
    rect->SetAnchoredPosition({0, 0});
    shake->Restart();  // disabled: enabling reads the pose afresh
    EXPECT_TRUE(shake->Enabled());
    EXPECT_EQ(shake->startAnchoredPosition3D, glm::vec3(0));
}

TEST_F(ShakeUITest, ABadCycleTimeIsLoggedAndEndsTheShake) {
    ShakeUI* shake = AddShake([](ShakeUI& s) {
        s.positionShake = {12, 0, 0};
        // A cycle of no length cannot be divided into a swing, so the shake has to end in its
        // first frame without touching the pose.
        s.cycleTime = 0;
    });
    StepFrames(1, kSixteenth);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "ShakeUI: cycleTime must be above 0 on badge"));
    EXPECT_FALSE(shake->Enabled());
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(30, 40));
}

}  // namespace
}  // namespace dh
