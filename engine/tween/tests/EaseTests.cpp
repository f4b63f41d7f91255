/*
 * Checks the ease curves as plain functions of time and duration: their end points, known values
 * in between, the elastic swing past 1, and input out of range. Looking up an ease by name or
 * number is checked too, with an empty result when nothing matches.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

namespace dh::engine {
namespace {

TEST(Ease, EveryKindStartsAtZeroAndEndsAtOneAndRoundTripsItsName) {
    for (int i = 0; i < kEaseCount; ++i) {
        // The dereference needs every number below kEaseCount to give an ease.
        const Ease ease = *EaseFromNumber(i);
        SCOPED_TRACE(EaseName(ease));
        // A duration of 2 shows that time is taken relative to it.
        EXPECT_NEAR(EvaluateEase(ease, 0, 2), 0, 1e-6);
        EXPECT_NEAR(EvaluateEase(ease, 2, 2), 1, 1e-6);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    EXPECT_FALSE(EaseFromName("outquad"));
    EXPECT_FALSE(EaseFromNumber(kEaseCount));
    EXPECT_FALSE(EaseFromNumber(-1));
}

TEST(Ease, MidpointsFollowTheStandardEquations) {
    struct Case {
        Ease ease;
        float time, overshoot, expected;
    };
    // InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, OutQuint at 0.5 is 1 - 0.5^5 = 0.96875, and
    // InBounce is 1 - OutBounce at the mirrored time: 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.25f, kDefaultOvershoot, 0.25f},
        {Ease::InQuad, 0.5f, kDefaultOvershoot, 0.25f},
        {Ease::OutQuad, 0.5f, kDefaultOvershoot, 0.75f},
        {Ease::InOutQuad, 0.25f, kDefaultOvershoot, 0.125f},
        {Ease::InCubic, 0.5f, kDefaultOvershoot, 0.125f},
        {Ease::OutQuint, 0.5f, kDefaultOvershoot, 0.96875f},
        {Ease::InSine, 0.5f, kDefaultOvershoot, 0.2928932f},
        {Ease::InOutSine, 0.5f, kDefaultOvershoot, 0.5f},
        {Ease::InExpo, 0.5f, kDefaultOvershoot, 0.03125f},
        {Ease::OutCirc, 0.5f, kDefaultOvershoot, 0.8660254f},
        // Back with no overshoot is a cubic; with the usual one it dips below 0 first.
        {Ease::InBack, 0.5f, 0, 0.125f},
        {Ease::InBack, 0.2f, kDefaultOvershoot, -0.0464506f},
        {Ease::OutBounce, 0.5f, kDefaultOvershoot, 0.765625f},
        {Ease::InBounce, 0.5f, kDefaultOvershoot, 0.234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, c.time, 1, c.overshoot), c.expected, 1e-5);
    }
}

TEST(Ease, ElasticOvershootsOneAndSettles) {
    float highest = 0;
    for (int i = 1; i < 100; ++i)
        highest = std::max(highest, EvaluateEase(Ease::OutElastic, i / 100.0f, 1, 0, 0));
    EXPECT_GT(highest, 1.2f);
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.99f, 1, 0, 0), 1, 0.01f);
}

TEST(Ease, OutOfRangeTimesAndEmptyDurationsClamp) {
    EXPECT_EQ(EvaluateEase(Ease::InQuad, -1, 1), 0);
    EXPECT_EQ(EvaluateEase(Ease::InQuad, 3, 1), 1);
    // An empty duration counts as already finished; a NaN time counts as not begun.
    EXPECT_EQ(EvaluateEase(Ease::InQuad, 0.5f, 0), 1);
    EXPECT_EQ(EvaluateEase(Ease::InQuad, std::nanf(""), 1), 0);
}

}  // namespace
}  // namespace dh::engine
