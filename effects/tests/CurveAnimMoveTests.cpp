/*
 * Checks on stepped frames how CurveAnimMove carries an object from StartPoint to EndPoint: x in
 * even steps, y through the curve, and onComplete one frame after the end is reached. Make builds
 * the object, fills in the fields and runs one frame; the tests then call Play and step in quarter
 * seconds. Completions are kept as frame numbers, so a test can check both how often and when they
 * came.
 */
#include <gtest/gtest.h>

#include "effects/CurveAnimMove.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

class CurveAnimMoveTest : public test::EngineFixture {
  protected:
    CurveAnimMove* Make(CurveAnimMove::Tweenkind kind) {
        engine::GameObject* go = engine::GameObject::Create("mover");
        // The rectangle has to exist before the frame stepped below, because Start takes it there.
        if (kind == CurveAnimMove::Tweenkind::RectTransform) engine::EnsureRectTransform(*go);
        CurveAnimMove* move = go->AddComponent<CurveAnimMove>();
        move->TweenKind = kind;
        move->StartPoint = {0, 0, 0};
        move->EndPoint = {10, 20, 0};
        move->curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
        move->onComplete = [this] { completedAt.push_back(Engine().GetTime().frameCount); };
        Step(0.25);  // Start runs: the rectangle is taken
        return move;
    }
    std::vector<int64_t> completedAt;
};

float Smooth(float t) {
    return 3 * t * t - 2 * t * t * t;
}

TEST_F(CurveAnimMoveTest, XMovesLinearlyYAlongTheCurveAndCompletionFollowsTheLastFrame) {
    CurveAnimMove* move = Make(CurveAnimMove::Tweenkind::Transform);
    // The z of 7 shows that Play itself writes the whole start point, before a frame is stepped.
    move->GetTransform().SetLocalPosition({0, 0, 7});
    move->Play();  // frame 1
    EXPECT_EQ(move->GetTransform().LocalPosition(), glm::vec3(0, 0, 0));
    for (int frame = 1; frame <= 4; ++frame) {
        Step(0.25);
        const float p = frame * 0.25f;
        EXPECT_FLOAT_EQ(move->GetTransform().LocalPosition().x, 10 * p);
        EXPECT_NEAR(move->GetTransform().LocalPosition().y, 20 * Smooth(p), 1e-4f);
    }
    EXPECT_TRUE(completedAt.empty());
    Step(0.25);
    // Make used frame 1 and the move frames 2 to 5, so the callback falls in frame 6.
    EXPECT_EQ(completedAt, (std::vector<int64_t>{6}));
    StepFrames(3, 0.25);
    EXPECT_EQ(completedAt.size(), 1u);
}

TEST_F(CurveAnimMoveTest, RectangleKindMovesTheAnchoredPositionAfterTheDelay) {
    CurveAnimMove* move = Make(CurveAnimMove::Tweenkind::RectTransform);
    ASSERT_NE(move->rectTransform, nullptr);
    move->StartDelayTime = 0.5f;
    move->TimeClamp = 0.5f;
    move->rectTransform->SetAnchoredPosition({-1, -1});
    move->Play();
    Step(0.25);
    EXPECT_EQ(move->rectTransform->AnchoredPosition(), glm::vec2(-1, -1));
    StepFrames(2, 0.25);  // the delay is over: the move has begun and is half-way
    // After 0.75 s the 0.5 s delay is over and 0.25 s of the 0.5 s move has run, so x is half of
    // 10.
    EXPECT_FLOAT_EQ(move->rectTransform->AnchoredPosition().x, 5);
    StepFrames(3, 0.25);
    EXPECT_EQ(move->rectTransform->AnchoredPosition(), glm::vec2(10, 20));
    EXPECT_EQ(completedAt.size(), 1u);
}

TEST_F(CurveAnimMoveTest, NothingWithoutATimeOrWhileDisabled) {
    CurveAnimMove* move = Make(CurveAnimMove::Tweenkind::Transform);
    move->GetTransform().SetLocalPosition({3, 3, 3});
    move->TimeClamp = 0;
    move->Play();
    move->TimeClamp = -1;
    move->Play();
    move->TimeClamp = 1;
    move->SetEnabled(false);
    move->Play();
    StepFrames(8, 0.25);
    EXPECT_EQ(move->GetTransform().LocalPosition(), glm::vec3(3, 3, 3));
    EXPECT_TRUE(completedAt.empty());
}

TEST_F(CurveAnimMoveTest, PlayingAgainRestartsTheMove) {
    CurveAnimMove* move = Make(CurveAnimMove::Tweenkind::Transform);
    move->Play();
    StepFrames(3, 0.25);
    move->Play();
    EXPECT_EQ(move->GetTransform().LocalPosition().x, 0);
    // The new run lands in the fourth frame and calls back in the fifth; had the first run
    // survived, there would be two completions.
    StepFrames(6, 0.25);
    EXPECT_EQ(completedAt.size(), 1u);
}

}  // namespace
}  // namespace dh
