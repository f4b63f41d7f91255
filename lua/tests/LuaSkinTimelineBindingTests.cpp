// The presentation effects as scripts see them: a card skin changed from a script with a Lua
// completion callback, sorting orders re-based, a timeline re-speeded and its completion heard.
#include <gtest/gtest.h>

#include "engine/anim/PlayableDirector.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/LuaEnv.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

// Lets scripts control skeleton animation, sorting orders and timelines on objects built in C++,
// then advances the engine by fixed frames and checks both sides. Completion callbacks write Lua
// globals, which the fixture reads back as numbers. The skeleton and timeline assets are parsed
// from short JSON texts, so the durations that the frame counts depend on are visible in each
// test.
class LuaSkinTimelineBindingTest : public EngineFixture {
  protected:
    LuaSkinTimelineBindingTest() { lua::SetUpScriptEnvironment(env); }
    // lua_tonumber gives 0 for nil, so a callback that never ran reads as 0. The callbacks
    // therefore store nonzero values.
    lua_Number Global(const char* name) {
        lua_getglobal(env.L(), name);
        const lua_Number v = lua_tonumber(env.L(), -1);
        lua_pop(env.L(), 1);
        return v;
    }

    lua::LuaEnv env;
};

TEST_F(LuaSkinTimelineBindingTest, ScriptChangesTheSkinStateAndHearsTheCompletion) {
    auto* go = engine::GameObject::Create("Skin");
    auto* graphic = go->AddComponent<engine::SkeletonGraphic>();
    graphic->SetSkeletonDataAsset(engine::SkeletonData::Parse(R"({"animations": [
        {"name": "idle01", "duration": 1}, {"name": "attack", "duration": 0.5}]})")
                                      .Value());
    // The callback stores 1 or -1, which separates a completion of the wrong animation from none
    // at all. The alpha of 1.5 must be limited to 1.
    ASSERT_TRUE(RunLua(env, R"(
        skin = CardQSkin.Get(GameObject.Find('Skin'))
        skin:InitState()
        assert(#skin.States == 3 and skin.States[1].AnimationName == 'idle01')
        assert(skin.initialState == CardQSkin.ActionState.Idle_1)
        skin:ChangeState(CardQSkin.ActionState.Attack, false, function(entry)
            completed = entry.AnimationName == 'attack' and 1 or -1
        end)
        skin:SetAlpha(1.5)
        alpha = skin:GetColor().a
    )"));
    EXPECT_EQ(Global("alpha"), 1);
    // Six frames of 0.1 s make 0.6 s, just past the 0.5 s of the attack animation. That is enough
    // for its completion to fire and for the skin to return to idle01.
    StepFrames(6, 0.1);
    EXPECT_EQ(Global("completed"), 1);
    EXPECT_EQ(graphic->GetAnimationState()->GetCurrent(0)->AnimationName(), "idle01");
}

TEST_F(LuaSkinTimelineBindingTest, ScriptRebasesOrdersAndDrivesATimeline) {
    auto* fx = engine::GameObject::Create("Fx");
    auto* renderer = fx->AddComponent<engine::MeshRenderer>();
    renderer->SetSortingOrder(1005);
    auto* director = engine::GameObject::Create("Director");
    // The object stays inactive while the director is added and given its asset, so it becomes
    // active only with a timeline in place.
    director->SetActive(false);
    director->AddComponent<engine::PlayableDirector>()->SetPlayableAsset(
        engine::TimelineAsset::Parse(R"({"tracks": [{"name": "End", "kind": "Signal",
            "signals": [{"time": 1, "method": "OnCompleteBySignal"}]}]})")
            .Value());
    director->SetActive(true);
    // RegisterOnCompleteAction counts calls instead of setting a flag, so a signal delivered twice
    // would show. Binding a track name that the timeline doesn't have must raise an error.
    ASSERT_TRUE(RunLua(env, R"(
        PvPUIEffectOrder.Get(GameObject.Find('Fx')):SetOrder(2000)
        local go = GameObject.Find('Director')
        ctrl = TimelineCtrl.Get(go)
        ctrl:Init()
        assert(ctrl.asset.duration == 1 and ctrl.bindings.End == 'Signal')
        local receive = TimelineBindReceive.Get(go)
        receive:Awake()
        receive:RegisterOnCompleteAction(function() done = (done or 0) + 1 end)
        ctrl:Play()
        local ok = pcall(function() ctrl:SetBinding('Missing', go) end)
        assert(not ok)
    )"));
    // The new base replaces the thousands and keeps the remainder: 1005 becomes 2000 + 5 = 2005.
    EXPECT_EQ(renderer->SortingOrder(), 2005);
    Step(0.1);  // the controller starts
    ASSERT_TRUE(RunLua(env, "ctrl.speed = 0"));
    // Twelve frames of 0.1 s reach 1.2 s, past the signal at 1 s. This works only if the speed of
    // 0 set above doesn't stop the timeline; the controller turns it back into 1, as the last
    // check confirms.
    StepFrames(12, 0.1);
    EXPECT_EQ(Global("done"), 1);
    ASSERT_TRUE(RunLua(env, "speed = ctrl.speed"));
    EXPECT_EQ(Global("speed"), 1);
}

}  // namespace
}  // namespace dh::test
