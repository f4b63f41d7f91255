/*
 * Tests for a countdown that raises the emission rates of two particle systems as the remaining
 * time runs out. ShowTimerBarAnim sets the remaining and total time, and each step then sets the
 * rates and lowers the time until it reaches zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/UIShopTimerBarAnim.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

class UIShopTimerBarAnimTest : public test::EngineFixture {
  protected:
    UIShopTimerBarAnimTest() {
        engine::GameObject* bar = engine::GameObject::Create("TimerBar");
        anim = bar->AddComponent<UIShopTimerBarAnim>();
        main = engine::GameObject::Create("Main")->AddComponent<engine::ParticleSystem>();
        sub = engine::GameObject::Create("Sub")->AddComponent<engine::ParticleSystem>();
        anim->_mainParticleSystem = main;
        anim->_subParticleSystem = sub;
    }
    UIShopTimerBarAnim* anim;
    engine::ParticleSystem* main;
    engine::ParticleSystem* sub;
};

TEST_F(UIShopTimerBarAnimTest, RatesRiseAsTheRemainingTimeRunsDown) {
    struct Case {
        float left, mainRate, subRate;
    };
    // The rates follow 10 - 5 * left / total and 30 - 20 * left / total. With 5 of 20 left that is
    // 8.75 and 25.
    const Case cases[] = {{20, 5, 10}, {10, 7.5f, 20}, {5, 8.75f, 25}, {0.25f, 9.9375f, 29.75f}};
    for (const Case& c : cases) {
        anim->ShowTimerBarAnim(c.left, 20);
        Step(0.25);
        EXPECT_FLOAT_EQ(main->RateOverTime, c.mainRate) << c.left;
        EXPECT_FLOAT_EQ(sub->RateOverTime, c.subRate) << c.left;
        // The rates above belong to the time before the step, while the field already has the step
        // subtracted.
        EXPECT_FLOAT_EQ(anim->time, c.left - 0.25f);
    }
}

TEST_F(UIShopTimerBarAnimTest, TheCountdownStopsAtZeroAndOutsideTheTotal) {
    anim->ShowTimerBarAnim(0.5f, 20);
    StepFrames(2, 0.25);
    // Two steps bring the time to 0 but leave the countdown on. The third step switches it off and
    // leaves the rates as they are.
    EXPECT_TRUE(anim->isUpdate);
    Step(0.25);
    EXPECT_FALSE(anim->isUpdate);
    EXPECT_EQ(anim->time, 0);
    // The last rate was set with 0.25 seconds left, which gives 9.9375.
    EXPECT_FLOAT_EQ(main->RateOverTime, 10 - 5.0f / 20 * 0.25f);

    // More time left than the total, a total of zero or below, and a time that is not a number
    // must all end the countdown.
    const float bad[][2] = {{30, 20}, {5, 0}, {5, -3}, {std::nanf(""), 20}};
    for (auto [left, total] : bad) {
        // The value 1 is a marker that shows the rate was not written.
        main->RateOverTime = 1;
        anim->ShowTimerBarAnim(left, total);
        Step(0.25);
        EXPECT_FALSE(anim->isUpdate) << left << " of " << total;
        EXPECT_EQ(anim->time, 0);
        EXPECT_EQ(main->RateOverTime, 1);
    }
}

TEST_F(UIShopTimerBarAnimTest, MissingOrDestroyedSystemsAreSkipped) {
    anim->_subParticleSystem = nullptr;
    engine::GameObject::Destroy(&main->GetGameObject());
    Step();
    anim->ShowTimerBarAnim(10, 20);
    Step(0.25);
    // The rates are still computed when there is no system to receive them: half the time left
    // gives 7.5 and 20.
    EXPECT_FLOAT_EQ(anim->curMainTimeRate, 7.5f);
    EXPECT_FLOAT_EQ(anim->curSubTimeRate, 20);
}

}  // namespace
}  // namespace dh
