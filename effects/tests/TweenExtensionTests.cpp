/*
 * Tests for the TweenExtension helpers that animate a transform or a plain number and for Kill,
 * which ends the tweens of an object. A helper starts a tween on the fixture's object, the stepped
 * frames advance it, and its callback raises a counter that shows how often it completed. The Kill
 * tests stop a tween partway and check three separate things: where the object is left, whether
 * the callback ran and how many tweens were ended.
 */
#include <gtest/gtest.h>

#include <functional>

#include "effects/TweenExtension.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/tween/TweenManager.h"

namespace dh {
namespace {

class TweenExtensionTest : public test::EngineFixture {
  protected:
    TweenExtensionTest() { go = engine::GameObject::Create("card"); }
    engine::Transform& T() { return go->GetTransform(); }
    // The callback holds a reference to the counter, so the counter must outlive any tween that
    // can still call it.
    TweenExtension::Callback Count(int& n) {
        return [&n] { ++n; };
    }
    engine::GameObject* go;
};

TEST_F(TweenExtensionTest, EachMoveAndScaleReachesItsEndAndCallsBackOnce) {
    using Op =
        std::function<TweenExtension::TweenPtr(engine::Transform&, TweenExtension::Callback)>;
    struct Case {
        const char* name;
        Op start;
        glm::vec3 position, scale;
    };
    const Case cases[] = {
        {"DOMove",
         [](auto& t, auto cb) {
             // The object has no parent, so the world position given here can be checked as a
             // local position like the other moves.
             return TweenExtension::DOMove(t, {1, 2, 3}, 1, cb);
         },
         {1, 2, 3},
         {1, 1, 1}},
        {"DOLocalMove",
         [](auto& t, auto cb) {
             return TweenExtension::DOLocalMove(t, {4, 5, 6}, 1, cb);
         },
         {4, 5, 6},
         {1, 1, 1}},
        {"DOLocalMoveX",
         [](auto& t, auto cb) { return TweenExtension::DOLocalMoveX(t, 7, 1, cb); },
         {7, 0, 0},
         {1, 1, 1}},
        {"DOLocalMoveY",
         [](auto& t, auto cb) { return TweenExtension::DOLocalMoveY(t, 7, 1, cb); },
         {0, 7, 0},
         {1, 1, 1}},
        {"DOLocalMoveZ",
         [](auto& t, auto cb) { return TweenExtension::DOLocalMoveZ(t, 7, 1, cb); },
         {0, 0, 7},
         {1, 1, 1}},
        {"DOScale",
         [](auto& t, auto cb) {
             return TweenExtension::DOScale(t, {2, 3, 4}, 1, cb);
         },
         {0, 0, 0},
         {2, 3, 4}},
        {"DOScaleX",
         [](auto& t, auto cb) { return TweenExtension::DOScaleX(t, 5, 1, cb); },
         {0, 0, 0},
         {5, 1, 1}},
        {"DOScaleY",
         [](auto& t, auto cb) { return TweenExtension::DOScaleY(t, 5, 1, cb); },
         {0, 0, 0},
         {1, 5, 1}},
        {"DOScaleZ",
         [](auto& t, auto cb) { return TweenExtension::DOScaleZ(t, 5, 1, cb); },
         {0, 0, 0},
         {1, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one transform, so position and scale are reset before each. Axes a case
        // does not touch must still have these values at the end.
        T().SetLocalPosition({0, 0, 0});
        T().SetLocalScale({1, 1, 1});
        int done = 0;
        auto tween = c.start(T(), Count(done));
        ASSERT_TRUE(tween);
        EXPECT_EQ(tween->Target(), go);
        StepFrames(2, 0.25);
        // Half of the one second has passed, so the end must not be reached yet. Comparing the
        // sums covers moves and scales with one check, because each case changes just one of the
        // two.
        EXPECT_NE(T().LocalPosition() + T().LocalScale(), c.position + c.scale);
        // The total is now 1.25 seconds, past the end, so a callback that ran again after
        // completion would show in the count.
        StepFrames(3, 0.25);
        EXPECT_EQ(T().LocalPosition(), c.position);
        EXPECT_EQ(T().LocalScale(), c.scale);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenExtensionTest, ToHandsEveryStepToTheSetter) {
    std::vector<float> seen;
    auto tween = TweenExtension::To(2, 4, 1, [&](float v) { seen.push_back(v); });
    // With linear easing each quarter second adds a quarter of the way from 2 to 4, which is 0.5.
    // Five frames give four values, so the setter is not called again after the end value.
    tween->SetEase(engine::Ease::Linear);
    StepFrames(5, 0.25);
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 3, 3.5f, 4}));
}

TEST_F(TweenExtensionTest, KillWithCallbacksRunsEachCompletionOnceBeforeKilling) {
    int moved = 0, scaled = 0;
    auto move = TweenExtension::DOLocalMoveX(T(), 8, 1, Count(moved));
    auto scale = TweenExtension::DOScale(T(), {3, 3, 3}, 1, Count(scaled));
    StepFrames(1, 0.25);
    // The position after a quarter second is kept to show later that Kill ran the callbacks
    // without moving the object to its end.
    const glm::vec3 at = T().LocalPosition();
    EXPECT_EQ(TweenExtension::Kill(go, false, true), 2);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(scaled, 1);
    EXPECT_FALSE(move->IsActive());
    // Two more seconds would be enough for both tweens to finish if they were still running.
    StepFrames(8, 0.25);
    EXPECT_EQ(T().LocalPosition(), at);  // killed where they were
    EXPECT_EQ(moved, 1);
}

TEST_F(TweenExtensionTest, KillCompletingPutsTheEndValuesAndCompletesOnce) {
    int moved = 0;
    TweenExtension::DOLocalMoveX(T(), 8, 1, Count(moved));
    StepFrames(1, 0.25);
    // Completing the tween and asking for callbacks could each run the callback, but it must run
    // just once.
    EXPECT_EQ(TweenExtension::Kill(go, true, true), 1);
    EXPECT_EQ(T().LocalPosition().x, 8);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(engine::TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(TweenExtensionTest, KillWithoutCallbacksOrWithoutAnObject) {
    int moved = 0;
    TweenExtension::DOLocalMoveX(T(), 8, 1, Count(moved));
    // Neither a null object nor one without tweens may end the running move. The later Kill on go
    // still finds it and returns 1.
    EXPECT_EQ(TweenExtension::Kill(nullptr, false, true), 0);
    engine::GameObject* other = engine::GameObject::Create("other");
    EXPECT_EQ(TweenExtension::Kill(other, false, true), 0);
    EXPECT_EQ(TweenExtension::Kill(go, false, false), 1);
    StepFrames(6, 0.25);
    EXPECT_EQ(moved, 0);
}

}  // namespace
}  // namespace dh
