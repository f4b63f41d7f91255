// The motion helpers as scripts see them: tweens of an object's transform with a completion
// function, float tweens feeding a setter, kills with and without callbacks, and the curve move
// configured and played from a script.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

class LuaEffectsBindingTest : public EngineFixture {
  protected:
    LuaEffectsBindingTest() {
        lua::SetUpScriptEnvironment(env);
        // Scripts look the object up by this name, while the tests read the results through the
        // pointer.
        card = engine::GameObject::Create("Card");
    }
    // A global that is missing or not a number reads as 0, because lua_tonumber returns 0 when it
    // cannot convert.
    lua_Number Global(const char* name) {
        lua_getglobal(env.L(), name);
        const lua_Number v = lua_tonumber(env.L(), -1);
        lua_pop(env.L(), 1);
        return v;
    }

    lua::LuaEnv env;
    engine::GameObject* card;
};

TEST_F(LuaEffectsBindingTest, TransformTweensMoveTheObjectAndCallBackOnce) {
    // `tween` stays global so that the later chunk can ask whether it is still active. The ease is
    // given once by name and once as the number 0, and both tweens must come out linear.
    ASSERT_TRUE(RunLua(env, R"(
        done = 0
        local card = GameObject.Find('Card')
        tween = TweenExtension.DOLocalMove(card, {x = 4, y = 8}, 1, function() done = done + 1 end)
        tween:SetEase('Linear'):SetDelay(0)
        TweenExtension.DOScaleY(card, 3, 1):SetEase(0)
    )"));
    // Two frames of 0.25 s are half of the 1 s tweens: the position is halfway to (4, 8), and the
    // scale, going from 1 to 3, is at 2. The target names no z, so z stays 0.
    StepFrames(2, 0.25);
    EXPECT_EQ(card->GetTransform().LocalPosition(), glm::vec3(2, 4, 0));
    EXPECT_EQ(card->GetTransform().LocalScale().y, 2);
    // This brings the total to 1.5 s, past the end, to show that the position stops at its target
    // and the completion does not run a second time.
    StepFrames(4, 0.25);
    EXPECT_EQ(card->GetTransform().LocalPosition(), glm::vec3(4, 8, 0));
    EXPECT_EQ(Global("done"), 1);
    ASSERT_TRUE(RunLua(env, "assert(not tween:IsActive())"));
}

TEST_F(LuaEffectsBindingTest, FloatTweensFeedTheSetterAndKillsRunCompletionsFirst) {
    ASSERT_TRUE(RunLua(env, R"(
        local card = GameObject.Find('Card')
        last, done = -1, 0
        TweenExtension.To(0, 10, 1, function(v) last = v end):SetEase('Linear')
        TweenExtension.DOMove(card, {x = 9}, 2, function() done = done + 1 end)
    )"));
    // Half of the 1 s tween from 0 to 10 has passed, so the setter last received 5.
    StepFrames(2, 0.25);
    EXPECT_EQ(Global("last"), 5);
    // Kill returns how many tweens it ended. Just the move belongs to Card, so the float tween is
    // not counted, and a nil target ends none. With true as the last argument the completion runs
    // even though the move is unfinished.
    ASSERT_TRUE(RunLua(env, R"(
        killed = TweenExtension.Kill(GameObject.Find('Card'), false, true)
        none = TweenExtension.Kill(nil, false, true)
    )"));
    EXPECT_EQ(Global("killed"), 1);
    EXPECT_EQ(Global("none"), 0);
    EXPECT_EQ(Global("done"), 1);
    // Another 2 s is the whole length of the move, so a tween that survived the kill would call
    // back again and reach x = 9.
    StepFrames(8, 0.25);
    EXPECT_EQ(Global("done"), 1);
    EXPECT_LT(card->GetTransform().Position().x, 9);
}

TEST_F(LuaEffectsBindingTest, BadArgumentsRaiseClearErrors) {
    // Methods are passed to pcall with `t` as an explicit self. Killing the tween twice must not
    // raise, whichever form of Kill comes second.
    ASSERT_TRUE(RunLua(env, R"(
        local ok, err = pcall(TweenExtension.DOMove, nil, {x = 1}, 1)
        assert(not ok and err:find('a live GameObject or component expected'), err)
        local t = TweenExtension.To(0, 1, 1, function() end)
        ok, err = pcall(t.SetEase, t, 'Wobbly')
        assert(not ok and err:find('an ease name'), err)
        ok, err = pcall(t.SetLoops, t, 2, 'Sideways')
        assert(not ok and err:find('"Restart", "Yoyo" or "Incremental" expected'), err)
        t:Kill()
        t:Kill(true)
        assert(not t:IsPlaying())
    )"));
}

TEST_F(LuaEffectsBindingTest, CurveMoveIsConfiguredAndPlayedFromAScript) {
    // A slope of 1 at both keys makes the curve a straight line from 0 to 1, so the positions
    // below can be worked out by hand. onComplete accepts a function but reads back as a boolean
    // telling whether one is set. The key without a value is refused as a whole assignment, so the
    // two earlier keys remain.
    ASSERT_TRUE(RunLua(env, R"(
        move = CurveAnimMove.Get(GameObject.Find('Card'))
        move.TweenKind = CurveAnimMove.Transform
        move.StartPoint = {x = 0, y = 0}
        move.EndPoint = {x = 8, y = 4}
        move.TimeClamp = 1
        move.curve = {{time = 0, value = 0, outTangent = 1}, {time = 1, value = 1, inTangent = 1}}
        assert(#move.curve == 2 and move.curve[2].inTangent == 1)
        assert(move.onComplete == false)
        move.onComplete = function() finished = (finished or 0) + 1 end
        assert(move.onComplete == true)
        local ok, err = pcall(function() move.curve = {{time = 0}} end)
        assert(not ok and err:find('value must be a number'), err)
        assert(#move.curve == 2)
    )"));
    StepFrames(1, 0.25);  // the component starts
    ASSERT_TRUE(RunLua(env, "move:Play()"));
    // 0.5 s of the 1 s move puts the curve at 0.5, which is (4, 2) on the way to (8, 4).
    StepFrames(2, 0.25);
    EXPECT_EQ(card->GetTransform().LocalPosition(), glm::vec3(4, 2, 0));
    StepFrames(3, 0.25);
    EXPECT_EQ(Global("finished"), 1);
}

TEST_F(LuaEffectsBindingTest, TimerBarRatesFollowTheCountdownStartedByAScript) {
    // Main gets a particle system and Card gets none, which is what makes the assignment of Card
    // below fail.
    auto* main = engine::GameObject::Create("Main")->AddComponent<engine::ParticleSystem>();
    // The fields take a GameObject and find its ParticleSystem. An unset field reads as false, and
    // since the assignment of Card raises, the countdown starts with the main system alone.
    ASSERT_TRUE(RunLua(env, R"(
        bar = UIShopTimerBarAnim.Get(GameObject.Find('Card'))
        assert(bar._subParticleSystem == false)
        bar._mainParticleSystem = GameObject.Find('Main')
        assert(bar._mainParticleSystem.name == 'Main')
        local ok, err = pcall(function() bar._subParticleSystem = GameObject.Find('Card') end)
        assert(not ok and err:find('Card has no ParticleSystem'), err)
        bar:ShowTimerBarAnim(10, 20)
    )"));
    Step(0.25);
    EXPECT_FLOAT_EQ(main->RateOverTime, 7.5f);
}

}  // namespace
}  // namespace dh::test
