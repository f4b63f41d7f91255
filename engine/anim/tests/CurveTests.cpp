/*
 * These tests pin down how AnimationCurve turns a time into a value and how MinMaxCurve blends
 * constants or curves by a factor. The curve cases go from constant curves through tangents and
 * wrap modes to key order, then to reading JSON. The MinMaxCurve cases build on them, since its
 * curve modes evaluate AnimationCurve objects. Refused JSON is checked by exact error text, so
 * rewording a message in either reader breaks a test here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/MinMaxCurve.h"

namespace dh::engine {
namespace {

TEST(AnimationCurve, EmptyAndSingleKeyCurvesAreConstant) {
    // Without keys the result is 0 at any time; with one key, its value also answers for times
    // before it.
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
    EXPECT_EQ(AnimationCurve({{2, 7}}).Evaluate(-5), 7);
}

TEST(AnimationCurve, LinearAndEaseInOutMatchTheirShapes) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Slope is (4 - 0) / (2 - 0) = 2, so the value is twice the time, including at both end keys.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f})
        EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-5);
    // Flat tangents: the smoothstep polynomial 3t^2 - 2t^3.
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f})
        EXPECT_NEAR(ease.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-5);
}

TEST(AnimationCurve, TangentsShapeTheSegmentAndInfinityMakesAStep) {
    // Out-tangent 4 at 0, in-tangent 0 at 1: the Hermite basis gives 4/8 + 1/2 at 0.5.
    const AnimationCurve steep({{0, 0, 0, 4}, {1, 1, 0, 0}});
    EXPECT_NEAR(steep.Evaluate(0.5f), 1, 1e-5);
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite out-tangent holds the left key's value 1 for the whole segment; the jump to 5
    // comes exactly at the right key's time.
    const AnimationCurve stepped({{0, 1, 0, inf}, {1, 5, 0, 0}});
    EXPECT_EQ(stepped.Evaluate(0.99f), 1);
    EXPECT_EQ(stepped.Evaluate(1), 5);
}

TEST(AnimationCurve, PeakCurveThroughThreeKeys) {
    // Flat tangents make each half a smoothstep scaled by 0.5, so a point midway between two keys
    // gives 0.5 * 0.5 = 0.25.
    const AnimationCurve peak({{0, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}});
    EXPECT_NEAR(peak.Evaluate(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(peak.Evaluate(0.25f), 0.25f, 1e-6);
    EXPECT_NEAR(peak.Evaluate(0.75f), 0.25f, 1e-6);
}

TEST(AnimationCurve, WrapModesOutsideTheKeys) {
    AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 2);
    EXPECT_EQ(c.Evaluate(0), 0);
    EXPECT_EQ(c.Evaluate(9), 2);
    c.SetPostWrapMode(CurveWrapMode::Loop);
    c.SetPreWrapMode(CurveWrapMode::PingPong);
    // Keys span times 1 to 3 and the value is time - 1. Looping takes 3.5 back by one span of 2 to
    // 1.5, giving 0.5; 6.5 goes back two spans to 2.5, giving 1.5.
    EXPECT_NEAR(c.Evaluate(3.5f), 0.5f, 1e-5);
    EXPECT_NEAR(c.Evaluate(6.5f), 1.5f, 1e-5);
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5);  // mirrored at the first key
    // Ping-pong repeats every 4 seconds: -2.5 lies 3.5 before the first key, which folds to 4 -
    // 3.5 = 0.5 after it, so time 1.5 and value 0.5.
    EXPECT_NEAR(c.Evaluate(-2.5f), 0.5f, 1e-5);
    // NaN and infinity have no place within a cycle, so the results must be plain values even
    // though both wrap modes repeat.
    EXPECT_EQ(c.Evaluate(std::nanf("")), 0);
    EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::infinity()), 2);
}

TEST(AnimationCurve, KeysSharingOneTimeGiveTheFirstBeforeAndTheLastAfter) {
    AnimationCurve c({{0, 0.5f}, {0, 1}});
    c.SetPreWrapMode(CurveWrapMode::PingPong);
    c.SetPostWrapMode(CurveWrapMode::Loop);  // no span to loop over: clamps
    EXPECT_EQ(c.Evaluate(-1), 0.5f);
    EXPECT_EQ(c.Evaluate(1), 1);
    EXPECT_EQ(c.Evaluate(0), 1);
}

TEST(AnimationCurve, KeysStayInTimeOrder) {
    AnimationCurve c({{1, 10}, {0, 0}});
    EXPECT_EQ(c.Keys().front().time, 0);
    // AddKey returns the index where the key landed: 0.5 goes between times 0 and 1, while 2 goes
    // after the three keys present by then.
    EXPECT_EQ(c.AddKey(0.5f, 3), 1);
    EXPECT_EQ(c.AddKey(2, 3), 3);
    EXPECT_EQ(c.Length(), 4);
}

TEST(AnimationCurve, ReadsItsJsonAndRefusesBadDocuments) {
    auto good = AnimationCurve::FromJson(nlohmann::json::parse(R"({
        "keys": [{"time": 0, "value": 0, "outTangent": "Infinity"}, {"time": 1, "value": 2}],
        "postWrapMode": "PingPong"})"));
    ASSERT_TRUE(good) << good.Error();
    // JSON has no infinity literal, so the tangent comes as a string; it makes a step, which keeps
    // the first value 0 at 0.5.
    EXPECT_EQ(good.Value().Evaluate(0.5f), 0);
    EXPECT_EQ(good.Value().PostWrapMode(), CurveWrapMode::PingPong);

    struct Case {
        const char* json;
        const char* error;
    };
    // Key errors carry the key's index. 1e300 is a valid JSON number but lies outside the range of
    // a float, so it counts as not finite.
    const Case bad[] = {
        {R"([1, 2])", "a curve must be an object with an array of keys"},
        {R"({"keys": [{"time": 0}]})", "key 0: every key needs a time and a value"},
        {R"({"keys": [3]})", "key 0: every key must be an object"},
        {R"({"keys": [{"time": "x", "value": 1}]})", "key 0: time must be a finite number"},
        {R"({"keys": [{"time": 1e300, "value": 1}]})", "key 0: time must be a finite number"},
        {R"({"keys": [{"time": 0, "value": 1, "inTangent": "big"}]})",
         "key 0: inTangent must be a number, \"Infinity\" or \"-Infinity\""},
        {R"({"keys": [], "preWrapMode": "Bounce"})", "preWrapMode must be Clamp, Loop or PingPong"},
    };
    for (const Case& c : bad) {
        auto read = AnimationCurve::FromJson(nlohmann::json::parse(c.json));
        EXPECT_FALSE(read) << c.json;
        EXPECT_EQ(read.Error(), c.error);
    }
}

TEST(MinMaxCurve, EachModeBlendsByTheFactor) {
    EXPECT_EQ(MinMaxCurve(3).Evaluate(0.7f, 0.2f), 3);
    // A quarter of the way from 2 to 6: 2 + 4 * 0.25 = 3.
    EXPECT_FLOAT_EQ(MinMaxCurve(2, 6).Evaluate(0, 0.25f), 3);
    EXPECT_FLOAT_EQ(MinMaxCurve(2, AnimationCurve::Linear(0, 0, 1, 1)).Evaluate(0.5f), 1);
    // At 0.5 the lower curve gives 0 and the upper one 2. Factor 0.5 yields 1, and leaving the
    // factor out yields the upper curve's 2.
    const MinMaxCurve two(1, AnimationCurve::Constant(0, 1, 0), AnimationCurve::Linear(0, 0, 1, 4));
    EXPECT_FLOAT_EQ(two.Evaluate(0.5f, 0.5f), 1);
    EXPECT_FLOAT_EQ(two.Evaluate(0.5f), 2);
}

TEST(MinMaxCurve, ReadsNumbersAndObjects) {
    auto constant = MinMaxCurve::FromJson(4.5);
    ASSERT_TRUE(constant);
    EXPECT_EQ(constant.Value().Evaluate(0), 4.5f);
    auto curve = MinMaxCurve::FromJson(nlohmann::json::parse(
        R"({"mode": "Curve", "curveMultiplier": 3,
            "curveMax": {"keys": [{"time": 0, "value": 0, "outTangent": 1},
                                  {"time": 1, "value": 1, "inTangent": 1}]}})"));
    ASSERT_TRUE(curve) << curve.Error();
    // Tangents of 1 at both ends make the segment a straight line, so 0.5 times the multiplier 3
    // gives 1.5.
    EXPECT_FLOAT_EQ(curve.Value().Evaluate(0.5f), 1.5f);
    EXPECT_EQ(MinMaxCurve::FromJson(nlohmann::json::parse(R"({"mode": "Random"})")).Error(),
              "mode must be Constant, Curve, TwoCurves or TwoConstants");
    // Errors from a nested curve are passed on with the field name in front, so the reader can
    // tell which curve failed.
    EXPECT_EQ(MinMaxCurve::FromJson(nlohmann::json::parse(R"({"curveMin": {"keys": 1}})")).Error(),
              "curveMin: a curve must be an object with an array of keys");
    EXPECT_FALSE(MinMaxCurve::FromJson("x"));
}

}  // namespace
}  // namespace dh::engine
