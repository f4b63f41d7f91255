/*
 * Flies an object with FlyingObject on frames of a quarter second and checks its path, its landing
 * and its callback. A flight is started between two objects or two points; each frame then places
 * the object by elapsed time over duration. It lands in the frame that reaches the duration, and
 * the callback comes in the next one, when the time is above it. Hence a flight of 2 s takes eight
 * frames to land and a ninth to report, and the step counts in the tests follow from that.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "effects/FlyingObject.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

constexpr double kDt = 0.25;  // exact in binary: the elapsed time reaches 2 s exactly

// Supplies a flying coin and a target, and records what the callback receives together with its
// frame.
class FlyingObjectTest : public test::EngineFixture {
  protected:
    FlyingObjectTest() {
        coin = engine::GameObject::Create("coin");
        fly = coin->AddComponent<FlyingObject>();
        // A fixed seed makes the random boxes, angles and durations the same in every run.
        fly->SetRandomSeed(7);
        target = engine::GameObject::Create("target");
        fly->SetCallBack(
            [this](engine::GameObject& obj, int value) {
                arrivals.push_back({&obj, value, Engine().GetTime().frameCount});
            },
            -1);
    }
    glm::vec3 Pos() const { return coin->GetTransform().Position(); }
    // Hides the base method so that the tests always step by kDt; the qualified call keeps it from
    // calling itself.
    void StepFrames(int n) { test::EngineFixture::StepFrames(n, kDt); }

    struct Arrival {
        engine::GameObject* obj;
        int info;
        int64_t frame;
    };
    engine::GameObject* coin;
    engine::GameObject* target;
    FlyingObject* fly;
    std::vector<Arrival> arrivals;
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-5f) {
    // Compares by distance, as the positions come from rounded float arithmetic, and prints the
    // components by hand on failure.
    EXPECT_LT(glm::distance(a, b), tolerance)
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

TEST_F(FlyingObjectTest, LinearFlightLandsOnTheTargetInItsLastFrameAndCallsBackInTheNext) {
    target->GetTransform().SetPosition({8, 4, 0});
    fly->StartFlyByTrans(coin, target, 2, false);
    ASSERT_TRUE(fly->mActive);
    for (int frame = 1; frame <= 8; ++frame) {
        StepFrames(1);
        ExpectNear(Pos(), glm::vec3(8, 4, 0) * (frame / 8.0f));
    }
    EXPECT_EQ(Pos(), glm::vec3(8, 4, 0));
    EXPECT_TRUE(arrivals.empty());  // 2 s is not above the duration yet
    StepFrames(1);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].obj, coin);
    EXPECT_EQ(arrivals[0].info, -1);
    EXPECT_EQ(arrivals[0].frame, 9);
    EXPECT_FALSE(fly->mActive);
    StepFrames(2);
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(FlyingObjectTest, NoFlightBetweenPointsTooCloseOrForNoTime) {
    // The points are only 0.005 apart, which counts as no distance to fly.
    fly->StartFlyByPos({0, 0, 0}, {0.005f, 0, 0}, 2);
    EXPECT_FALSE(fly->mActive);
    fly->StartFlyByPos({0, 0, 0}, {5, 0, 0}, 0);
    EXPECT_FALSE(fly->mActive);
    fly->StartFlyByPos({0, 0, 0}, {5, 0, 0}, -1);
    EXPECT_FALSE(fly->mActive);
    fly->StartFlyByTrans(coin, nullptr, 2, false);
    EXPECT_FALSE(fly->mActive);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "FlyingObject.StartFlyByTrans: no target object, coin does not fly"));
    // 2.5 s is longer than the flights asked for, so a callback from a rejected start would have
    // shown up.
    StepFrames(10);
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(FlyingObjectTest, FollowingReadsTheMovingTargetEveryFrameAndNotFollowingDoesNot) {
    for (bool follow : {true, false}) {
        SCOPED_TRACE(follow);
        fly->follow = follow;
        coin->GetTransform().SetPosition({0, 0, 0});
        target->GetTransform().SetPosition({10, 0, 0});
        fly->StartFlyByTrans(coin, target, 2, false);
        StepFrames(4);
        ExpectNear(Pos(), {5, 0, 0});
        // Moved at half way, so the two modes part from here on.
        target->GetTransform().SetPosition({10, 10, 0});
        StepFrames(1);
        // Followed: 5/8 of the way to the target where it is now.
        ExpectNear(Pos(), follow ? glm::vec3(6.25f, 6.25f, 0) : glm::vec3(6.25f, 0, 0));
        // Frame 8 lands and frame 9 ends the flight, so the next round starts from rest.
        StepFrames(4);
        ExpectNear(Pos(), follow ? glm::vec3(10, 10, 0) : glm::vec3(10, 0, 0));
    }
}

// The curve gives the sideways distance as a share of the line's length, and the angle turns that
// direction around the line.
TEST_F(FlyingObjectTest, TheBowPlaneRollsAroundTheLineAndUiModeFlattensIt) {
    // Bows out by half the distance at half way.
    fly->rotationCurve = engine::MinMaxCurve(
        1, engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}}));
    struct Case {
        glm::vec2 angles;
        bool ui;
        glm::vec3 halfWay;
    };
    const Case cases[] = {
        {{90, 90}, false, {5, 5, 0}},  // sideways in the screen plane
        {{0, 0}, false, {5, 0, -5}},   // along (0, 0, -1)
        {{0, 0}, true, {5, 0, 0}},     // flattened away in UI mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angles.x);
        // Equal lower and upper bounds leave the random angle a single possible value.
        fly->rotationAngleMinMax = c.angles;
        fly->UseForUi = c.ui;
        fly->StartFlyByPos({0, 0, 0}, {10, 0, 0}, 2);
        StepFrames(4);
        ExpectNear(Pos(), c.halfWay);
        StepFrames(5);
        ExpectNear(Pos(), {10, 0, 0});
    }
}

TEST_F(FlyingObjectTest, ReversedFlightGoesBackToTheStartObjectAndFollowsIt) {
    engine::GameObject* home = engine::GameObject::Create("home");
    home->GetTransform().SetPosition({-4, 0, 0});
    target->GetTransform().SetPosition({4, 0, 0});
    fly->StartFlyByTrans(home, target, 2, true);
    // The object is placed on the target at the start, before a frame has run.
    EXPECT_EQ(Pos(), glm::vec3(4, 0, 0));
    // The roles are swapped in the component itself, so following now reads the start object.
    EXPECT_EQ(fly->targetTrans.Get(), home);
    StepFrames(4);
    ExpectNear(Pos(), {0, 0, 0});
    home->GetTransform().SetPosition({4, 8, 0});
    StepFrames(5);
    // Home was moved at half way and the flight still lands on it, so it is followed like an
    // ordinary target.
    ExpectNear(Pos(), {4, 8, 0});
    EXPECT_EQ(arrivals.size(), 1u);
}

// The cubes are half sizes: a start cube of (1, 2, 0) allows x from -1 to 1, y from -2 to 2 and
// leaves z alone. The values are drawn when the flight starts, so they can be checked without a
// frame.
TEST_F(FlyingObjectTest, StartBoxesAndTargetOffsetsRandomiseWithinTheirBounds) {
    fly->mStartPosCube = {1, 2, 0};
    fly->mTargetPosCube = {0, 0, 3};
    fly->mTargetStartPos = {0, 5, 0};
    fly->follow = false;
    fly->StartFlyByPos({0, 0, 0}, {10, 0, 0}, 2);
    EXPECT_LE(std::abs(fly->mStartPos.x), 1);
    EXPECT_LE(std::abs(fly->mStartPos.y), 2);
    EXPECT_EQ(fly->mStartPos.z, 0);
    EXPECT_EQ(fly->mTargetPos.x, 10);
    // mTargetStartPos is a fixed shift added to the target: 0 + 5, with no random part as the
    // cube's y is 0.
    EXPECT_EQ(fly->mTargetPos.y, 5);
    EXPECT_LE(std::abs(fly->mTargetPos.z), 3);
    EXPECT_EQ(Pos(), fly->mStartPos);
}

TEST_F(FlyingObjectTest, RandomDurationAndTargetCircle) {
    fly->enableRandomDuration = true;
    fly->durationLeft = 1;
    fly->durationRight = 1.5f;
    fly->enableRandomTargetPos = true;
    fly->randomTargetPosRadius = 2;
    target->GetTransform().SetPosition({10, 0, 0});
    fly->StartFlyByTrans(coin, target, 9, false);
    // The random range replaces the 9 s passed in.
    EXPECT_GE(fly->duration, 1);
    EXPECT_LE(fly->duration, 1.5f);
    EXPECT_LE(glm::length(fly->posOffset), 2 + 1e-5f);
    // 1.75 s is beyond the longest possible duration of 1.5 s, so the flight has landed whatever
    // was drawn.
    StepFrames(7);
    ExpectNear(Pos(), glm::vec3(10, 0, 0) + fly->posOffset);
}

TEST_F(FlyingObjectTest, AutomaticStartsNeedATargetAndDisablingDropsTheFlight) {
    engine::GameObject* noTarget = engine::GameObject::Create("lonely");
    // Inactive while the component is added, so that playOnEnable is set before the first enable,
    // which SetActive(true) then triggers.
    noTarget->SetActive(false);
    noTarget->AddComponent<FlyingObject>()->playOnEnable = true;
    noTarget->SetActive(true);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "除编辑模式以外, 请将playOnEnbale关闭 lonely"));

    engine::GameObject* starter = engine::GameObject::Create("starter");
    auto* auto_ = starter->AddComponent<FlyingObject>();
    auto_->playOnStart = true;
    target->GetTransform().SetPosition({3, 0, 0});
    auto_->targetTrans = target;
    // playOnStart acts in the object's first frame, so there is time to set the target after
    // adding the component.
    StepFrames(1);
    EXPECT_TRUE(auto_->mActive);

    fly->StartFlyByPos({0, 0, 0}, {10, 0, 0}, 2);
    StepFrames(2);
    fly->SetEnabled(false);
    EXPECT_FALSE(fly->mActive);
    // Enabling again must not take the dropped flight up where it stopped.
    fly->SetEnabled(true);
    StepFrames(10);
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(FlyingObjectTest, ACallbackMayStartTheNextFlight) {
    int legs = 0;
    fly->SetCallBack(
        [&](engine::GameObject&, int value) {
            EXPECT_EQ(value, 3);
            // Started from inside the callback, so the end of the finished flight must not wipe
            // out the new one. The guard on the first leg keeps it from going on for ever.
            if (++legs == 1) fly->StartFlyByPos({10, 0, 0}, {0, 0, 0}, 1);
        },
        3);
    fly->StartFlyByPos({0, 0, 0}, {10, 0, 0}, 1);
    // 1 s is four frames; the fifth runs the callback, and the second leg is under way when it
    // ends.
    StepFrames(5);
    EXPECT_EQ(legs, 1);
    EXPECT_TRUE(fly->mActive);
    StepFrames(5);
    EXPECT_EQ(legs, 2);
    ExpectNear(Pos(), {0, 0, 0});
}

TEST_F(FlyingObjectTest, TheObjectFacesItsMovementExceptInUiMode) {
    fly->StartFlyByPos({0, 0, 0}, {8, 4, 0}, 2);
    StepFrames(1);
    // The object's forward direction is its local z axis, which has to point along the flight.
    ExpectNear(coin->GetTransform().Rotation() * glm::vec3(0, 0, 1),
               glm::normalize(glm::vec3(8, 4, 0)));
    // Back to no rotation, so a turn made in UI mode would be seen.
    coin->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    fly->UseForUi = true;
    fly->StartFlyByPos({0, 0, 5}, {8, 4, 5}, 2);
    // The z of 5 is dropped at the start already, not only once frames run.
    EXPECT_EQ(Pos().z, 0);
    StepFrames(1);
    EXPECT_EQ(coin->GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(Pos().z, 0);
}

TEST_F(FlyingObjectTest, EasingShapesTheProgress) {
    fly->easingType = engine::Ease::InQuad;
    fly->StartFlyByPos({0, 0, 0}, {16, 0, 0}, 2);
    StepFrames(4);
    // Half the time squared is 0.25 of the way, and 0.25 * 16 = 4.
    ExpectNear(Pos(), {4, 0, 0});
}

}  // namespace
}  // namespace dh
