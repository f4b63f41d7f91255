/*
 * Drives tweens through an engine fixture, frame by frame, and checks the values, the order of
 * callbacks and the frame each ran in. Steps are mostly 0.25 s, which binary floating point holds
 * exactly, so cycle ends fall on exact frames. A tween made before the first step already moves in
 * frame 1. Lambdas write into the fixture or into locals by reference, so those must outlive the
 * playing tween.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"

namespace dh::engine {
namespace {

// A float the tests tween, with the frames at which callbacks ran.
class TweenTest : public test::EngineFixture {
  protected:
    std::shared_ptr<Tweener<float>> FloatTo(float end, float duration) {
        return TweenManager::Instance().To<float>([this] { return value; },
                                                  [this](float v) { value = v; }, end, duration);
    }
    int64_t Frame() { return Engine().GetTime().frameCount; }
    Tween::Callback Record(std::vector<std::string>& into, std::string what) {
        // The frame is read when the callback runs, not when it is made; `into` is held by
        // reference, while `what` is copied.
        return [this, &into, what] { into.push_back(what + "@" + std::to_string(Frame())); };
    }

    float value = 0;
    std::vector<std::string> events;
};

TEST_F(TweenTest, LinearTweenReachesItsEndInTheFrameItsDurationIsUsedUp) {
    auto t = FloatTo(8, 2);
    t->SetEase(Ease::Linear).OnComplete(Record(events, "complete")).OnKill(Record(events, "kill"));
    std::vector<float> seen;
    // 8 over 2 s is 1 per step, so step 8 uses up the duration. The ninth finds the tween gone and
    // leaves 8.
    for (int i = 0; i < 9; ++i) {
        Step(0.25);
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 8}));
    EXPECT_EQ(events, (std::vector<std::string>{"complete@8", "kill@8"}));
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
    FloatTo(1, 1);
    StepFrames(2, 0.25);
    // Half-way, OutQuad gives 1 - 0.5 * 0.5 = 0.75, where linear would give 0.5.
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenPlayingBegins) {
    auto t = FloatTo(10, 1);
    t->SetEase(Ease::Linear).SetDelay(1).OnStart(Record(events, "start"));
    StepFrames(2, 0.25);
    value = 4;  // changed during the delay: the tween starts from here
    // Elapsed time reaches the 1 s delay in frame 4, which renders position 0: the getter reads 4
    // and the setter puts 4 back.
    StepFrames(2, 0.25);
    EXPECT_EQ(value, 4);
    StepFrames(2, 0.25);
    EXPECT_FLOAT_EQ(value, 7);
    EXPECT_EQ(t->StartValue(), 4);
    EXPECT_EQ(events, (std::vector<std::string>{"start@4"}));
}

TEST_F(TweenTest, LoopKindsEndWhereTheirLastCycleEnds) {
    struct Case {
        LoopType type;
        int loops;
        float midSecondCycle, end;
    };
    const Case cases[] = {
        {LoopType::Restart, 2, 5, 10},
        {LoopType::Yoyo, 2, 5, 0},
        {LoopType::Yoyo, 3, 5, 10},
        {LoopType::Incremental, 3, 15, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.loops);
        // The getter reads this when the tween starts, so each case must begin from 0.
        value = 0;
        int steps = 0;
        auto t = FloatTo(10, 1);
        t->SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        // 1.5 s is half-way through the second cycle: restart gives 5, yoyo mirrors 0.5 to 0.5 and
        // gives 5 too, and incremental adds one whole cycle for 15.
        StepFrames(6, 0.25);
        EXPECT_FLOAT_EQ(value, c.midSecondCycle);
        StepFrames(4 * c.loops, 0.25);
        EXPECT_FLOAT_EQ(value, c.end);
        EXPECT_EQ(steps, c.loops);
        EXPECT_FALSE(t->IsActive());
    }
}

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValueAndSkipsOnComplete) {
    auto t = FloatTo(10, 2);
    t->SetEase(Ease::Linear).OnComplete(Record(events, "complete")).OnKill(Record(events, "kill"));
    StepFrames(2, 0.25);
    t->Kill();
    t->Kill(true);  // already killed: nothing
    StepFrames(2, 0.25);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"kill@2"}));
}

TEST_F(TweenTest, KillCompletingJumpsToTheEndAndRunsOnCompleteOnce) {
    auto t = FloatTo(10, 2);
    t->SetLoops(3, LoopType::Yoyo).OnComplete(Record(events, "complete"));
    StepFrames(2, 0.25);
    // The three cycles go up, back and up, so the last ends at 10. The jump runs between frames,
    // while the frame count is still 2.
    t->Kill(true);
    EXPECT_FLOAT_EQ(value, 10);
    StepFrames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"complete@2"}));
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentCycle) {
    auto t = FloatTo(10, 1);
    t->SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental)
        .OnComplete(Record(events, "complete"));
    StepFrames(10, 0.25);  // 2.5 cycles
    EXPECT_FLOAT_EQ(value, 25);
    EXPECT_EQ(t->Duration(), -1);
    // Two cycles are done, so the third is finished: 10 * (2 + 1) = 30.
    t->Complete();
    EXPECT_FLOAT_EQ(value, 30);
    EXPECT_EQ(events, (std::vector<std::string>{"complete@10"}));
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenTest, KillsByTargetAndIdFindOnlyTheirTweens) {
    int a = 0, b = 0;
    auto onA1 = FloatTo(1, 1);
    onA1->SetTarget(&a).SetId("fade");
    auto onA2 = FloatTo(1, 1);
    onA2->SetTarget(&a);
    auto onB = FloatTo(1, 1);
    onB->SetTarget(&b).SetId("fade");
    EXPECT_EQ(TweenManager::Instance().TweensOfTarget(&a).size(), 2u);
    EXPECT_EQ(TweenManager::Instance().Kill(&a), 2);
    EXPECT_TRUE(onB->IsActive());
    // onA1 has the same id but was just killed by target, so only onB is left to count.
    EXPECT_EQ(TweenManager::Instance().KillById("fade", true), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(TweenManager::Instance().Kill(nullptr), 0);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayKillTweensAndMakeNewOnesThatStartNextFrame) {
    auto first = FloatTo(10, 1);
    std::shared_ptr<Tweener<float>> second;
    // The update kills its own tween while Render is still running; the manager's list keeps it
    // alive until Update is through.
    first->SetEase(Ease::Linear).OnUpdate([&] {
        first->Kill();
        second = FloatTo(-10, 1);
    });
    Step(0.25);
    EXPECT_FALSE(first->IsActive());
    EXPECT_FLOAT_EQ(value, 2.5f);
    ASSERT_TRUE(second);
    // Added after Update took its count, so it was not advanced in this frame; position_ is still
    // -1 and Elapsed reads 0.
    EXPECT_FALSE(second->Elapsed() > 0);
    Step(0.25);
    EXPECT_LT(value, 2.5f);
}

TEST_F(TweenTest, TimeScaleStopsTweensUnlessTheyAreIndependent) {
    float free = 0;
    auto scaled = FloatTo(1, 1);
    scaled->SetEase(Ease::Linear);
    auto independent =
        TweenManager::Instance().To<float>([&] { return free; }, [&](float v) { free = v; }, 1, 1);
    independent->SetEase(Ease::Linear).SetUpdate(true);
    Engine().SetTimeScale(0);
    // The scaled tween still renders, with a delta of 0, and puts its start value; the other gets
    // the full 0.25 s.
    Step(0.25);
    EXPECT_EQ(value, 0);
    EXPECT_FLOAT_EQ(free, 0.25f);
}

TEST_F(TweenTest, PausedTweensHoldTheirPlace) {
    auto t = FloatTo(1, 1);
    t->SetEase(Ease::Linear);
    Step(0.25);
    t->Pause();
    // Update skips a paused tween before Advance, so this quarter second is not added to its
    // elapsed time and is not caught up after Play.
    Step(0.25);
    EXPECT_FLOAT_EQ(value, 0.25f);
    t->Play();
    Step(0.25);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, BadDurationsAndDelaysAreLoggedAndEndAtOnce) {
    auto t = FloatTo(5, -1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Tween: duration must be 0 or more; the tween ends at once"));
    t->SetDelay(std::nanf("")).OnComplete(Record(events, "complete"));
    // Both durations become 0, and so does the NaN delay, so one frame ends both tweens. This one
    // was added last, so its 7 overwrites the 5.
    auto nan = FloatTo(7, std::nanf(""));
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"complete@1"}));
    EXPECT_FALSE(nan->IsActive());
    EXPECT_EQ(value, 7);
}

TEST_F(TweenTest, SettingsAreLockedOnceATweenPlays) {
    auto t = FloatTo(1, 1);
    Step();
    t->SetLoops(3);
    EXPECT_EQ(t->Loops(), 1);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "Tween: SetLoops ignored"), 1u);
}

TEST_F(TweenTest, TransformTweensStopWhenTheirObjectIsDestroyed) {
    GameObject* go = GameObject::Create("mover");
    auto move = DOLocalMove(go->GetTransform(), {10, 0, 0}, 1);
    move->SetEase(Ease::Linear);
    auto scale = DOScaleAxis(go->GetTransform(), 1, 3, 1);
    scale->SetEase(Ease::Linear);
    // Half of 1 s: x is 10 * 0.5 = 5, and the y scale is 1 + (3 - 1) * 0.5 = 2.
    StepFrames(2, 0.25);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalPosition().x, 5);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().y, 2);
    EXPECT_EQ(TweenManager::Instance().TweensOfTarget(go).size(), 2u);
    GameObject::Destroy(go);
    Step(0.25);
    Step(0.25);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(scale->IsActive());
}

TEST_F(TweenTest, SequencePlaysItsPartsInPlaceAndLoops) {
    float other = 0;
    auto seq = TweenManager::Instance().NewSequence();
    auto a = FloatTo(10, 1);
    a->SetEase(Ease::Linear);
    auto b = TweenManager::Instance().To<float>([&] { return other; }, [&](float v) { other = v; },
                                                4, 1);
    b->SetEase(Ease::Linear);
    auto c = FloatTo(20, 1);
    c->SetEase(Ease::Linear);
    // One cycle is 3 s: a and b play from 0 to 1, the interval lasts until 2, the callback sits at
    // 2 and c plays from 2 to 3.
    seq->Append(a).Join(b).AppendInterval(1).AppendCallback(Record(events, "callback")).Append(c);
    seq->SetLoops(2).OnComplete(Record(events, "complete"));
    EXPECT_EQ(seq->Duration(false), 3);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 1u);  // the parts belong to the sequence
    StepFrames(2, 0.25);
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_FLOAT_EQ(other, 2);
    StepFrames(6, 0.25);  // 2 s: the interval passed, the callback ran, c has started
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"callback@8"}));
    // At 2.75 s c is three quarters through; it read 10 as its start, where a left the value, so
    // it is at 17.5.
    StepFrames(3, 0.25);
    EXPECT_FLOAT_EQ(value, 17.5f);
    StepFrames(3, 0.25);  // second cycle: back to the starts, then played again
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_FLOAT_EQ(other, 2);
    // The second cycle reaches the callback at 5 s, frame 20, and the end at 6 s, frame 24.
    StepFrames(10, 0.25);
    EXPECT_FLOAT_EQ(value, 20);
    EXPECT_EQ(events, (std::vector<std::string>{"callback@8", "callback@20", "complete@24"}));
    EXPECT_FALSE(a->IsActive());
    a->Kill();  // a killed nested tween: nothing happens
}

TEST_F(TweenTest, AYoyoSequencePlaysItsPartsBackwards) {
    auto seq = TweenManager::Instance().NewSequence();
    auto up = FloatTo(4, 1);
    up->SetEase(Ease::Linear);
    seq->AppendCallback(Record(events, "start")).Append(up).SetLoops(2, LoopType::Yoyo);
    StepFrames(6, 0.25);  // 1.5 s: half-way back
    EXPECT_FLOAT_EQ(value, 2);
    StepFrames(2, 0.25);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FALSE(seq->IsActive());
    EXPECT_EQ(events, (std::vector<std::string>{"start@1"}));  // not run again going back
}

TEST_F(TweenTest, SequencesRefuseTweensThatCannotJoin) {
    auto played = FloatTo(1, 1);
    Step();
    auto seq = TweenManager::Instance().NewSequence();
    // One has already started, one is null and one is the sequence itself; each is refused with a
    // warning and adds no time.
    seq->Append(played).Append(nullptr).Append(seq);
    EXPECT_EQ(seq->Duration(), 0);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "Tween: not added to the sequence"), 3u);
}

}  // namespace
}  // namespace dh::engine
