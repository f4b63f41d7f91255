/*
 * Checks how a card skin moves between action states on a skeletal graphic. MakeSkin() builds the
 * object from a small JSON skeleton and a state table; the tests then call ChangeState() or
 * InitState() and step frames of 0.1 seconds. Results are read both from the skin (`track`,
 * `curState`) and from track 0 of the graphic's animation state, which have to agree.
 */
#include <gtest/gtest.h>

#include "effects/CardQSkin.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

using State = CardQSkin::ActionState;

class CardQSkinTest : public test::EngineFixture {
  protected:
    // A skin object with a skeleton of those animations; the skin added after the graphic.
    CardQSkin* MakeSkin(const char* animations, std::vector<CardQSkin::ActionStateInfo> states) {
        // The object is inactive while the skin is added and its States are filled, so it becomes
        // active with both the graphic and the table in place.
        auto* go = engine::GameObject::Create("Skin");
        graphic = go->AddComponent<engine::SkeletonGraphic>();
        graphic->SetSkeletonDataAsset(engine::SkeletonData::Parse(animations).Value());
        go->SetActive(false);
        auto* skin = go->AddComponent<CardQSkin>();
        skin->States = std::move(states);
        go->SetActive(true);
        return skin;
    }

    // Set by MakeSkin() and null before it, so a test calls that first.
    engine::SkeletonGraphic* graphic = nullptr;
};

// The lengths matter to the frame counts below: idle lasts 1 second and attack 0.5.
const char* kAnimations = R"({"name": "minion", "animations": [
    {"name": "minion_idle01", "duration": 1}, {"name": "minion_attack", "duration": 0.5}]})";

TEST_F(CardQSkinTest, AttackPlaysOnceCallsBackAndReturnsToIdleLooping) {
    auto* skin = MakeSkin(
        kAnimations, {{State::Attack, "minion_attack", ""}, {State::Idle_1, "minion_idle01", ""}});
    skin->ChangeState(State::Idle_1, true, nullptr);
    int calls = 0;
    std::string completedName;
    // Counts the calls and keeps the animation's name, to show that the entry passed in is the
    // finished attack, not the idle that follows.
    skin->ChangeState(State::Attack, false, [&](engine::TrackEntry& e) {
        ++calls;
        completedName = e.AnimationName();
    });
    auto attack = skin->track;
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->AnimationName(), "minion_attack");
    // 0.2 of the attack's 0.5 seconds have passed, so the next request arrives in mid-attack. Its
    // callback adds 100, which would show up in `calls` had it been accepted.
    StepFrames(2, 0.1);
    skin->ChangeState(State::Attack, false, [&](engine::TrackEntry&) { calls += 100; });
    EXPECT_EQ(skin->track, attack);  // a second attack while attacking does nothing

    // Now 0.6 seconds in all, past the end of the attack: the first callback has run once and the
    // skin has gone back to idle by itself.
    StepFrames(4, 0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(completedName, "minion_attack");
    EXPECT_EQ(skin->curState, State::Idle_1);
    auto idle = graphic->GetAnimationState()->GetCurrent(0);
    EXPECT_EQ(idle->AnimationName(), "minion_idle01");
    EXPECT_TRUE(idle->Loop());
    // Three more seconds take the idle through several loops. It must stay the same track entry,
    // and its loops must not fire the attack's callback again.
    StepFrames(30, 0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(graphic->GetAnimationState()->GetCurrent(0), idle);
}

// The table has no Hit entry, so the request is refused with an error that ends in the state's
// name, and state and track stay as they were.
TEST_F(CardQSkinTest, AStateTheSkinLacksLogsAndKeepsTheAnimation) {
    auto* skin = MakeSkin(kAnimations, {{State::Idle_1, "minion_idle01", ""}});
    skin->ChangeState(State::Idle_1, true, nullptr);
    auto idle = skin->track;
    skin->ChangeState(State::Hit, false, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "切换动作失败！无该动作  Hit"));
    EXPECT_EQ(skin->curState, State::Idle_1);
    EXPECT_EQ(graphic->GetAnimationState()->GetCurrent(0), idle);
}

// Starting from an empty table, entries follow the order of the animations: "card_idle01" becomes
// Idle_1, "card_idle" Idle_2 and "big_attack" Attack, while "run" matches nothing and is left out.
// Drag comes last and borrows the Idle_1 animation.
TEST_F(CardQSkinTest, InitStateClassifiesAnimationNamesAndAddsADragEntry) {
    auto* skin = MakeSkin(R"({"animations": [{"name": "card_idle01", "duration": 1},
        {"name": "run", "duration": 1}, {"name": "card_idle", "duration": 1},
        {"name": "big_attack", "duration": 1}]})",
                          {});
    skin->InitState();
    std::vector<std::pair<State, std::string>> got;
    for (const auto& s : skin->States) got.emplace_back(s.State, s.AnimationName);
    EXPECT_EQ(got, (std::vector<std::pair<State, std::string>>{{State::Idle_1, "card_idle01"},
                                                               {State::Idle_2, "card_idle"},
                                                               {State::Attack, "big_attack"},
                                                               {State::Drag, "card_idle01"}}));
    EXPECT_EQ(graphic->startingAnimation, "card_idle01");
    skin->ChangeState(State::Drag, true, nullptr);
    EXPECT_EQ(skin->track->AnimationName(), "card_idle01");
}

// 1.5 is cut to 1 and -2 to 0; the second is read from the graphic itself, so the value has to
// reach it.
TEST_F(CardQSkinTest, AlphaIsClampedAndColourReadsWhiteWithoutAGraphic) {
    auto* skin = MakeSkin(kAnimations, {});
    skin->SetAlpha(1.5f);
    EXPECT_FLOAT_EQ(skin->GetColor().a, 1);
    skin->SetAlpha(-2);
    EXPECT_FLOAT_EQ(graphic->Color().a, 0);
    auto* bare = engine::GameObject::Create("Bare")->AddComponent<CardQSkin>();
    EXPECT_EQ(bare->GetColor(), glm::vec4(1));
    bare->ChangeState(State::Attack, false, nullptr);  // no graphic: nothing happens
    bare->InitState();
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "CardQSkin on \"Bare\" has no skeletal animation"));
}

}  // namespace
}  // namespace dh
