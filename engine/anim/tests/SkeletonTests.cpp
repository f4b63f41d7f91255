/*
 * These tests drive skeleton animation at three levels: parsing the asset, stepping an
 * AnimationState by hand, and letting a SkeletonGraphic run on the engine's frame clock. Most play
 * entries from the small card skeleton on track 0 and count the callbacks raised as time passes
 * event times and durations. Step sizes are picked so that no check falls right on a boundary,
 * where float rounding could tip the result.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::engine {
namespace {

using SkeletonTest = test::EngineFixture;

const char* kCard = R"({"name": "card", "animations": [
    {"name": "idle01", "duration": 1.0},
    {"name": "attack", "duration": 0.5, "events": [{"name": "hit", "time": 0.25}]}]})";

// Parses afresh on each call, so tests share no skeleton data. Value() is taken unchecked, which
// requires kCard to stay valid.
std::shared_ptr<SkeletonData> Card() {
    return SkeletonData::Parse(kCard).Value();
}

TEST_F(SkeletonTest, BadSkeletonAssetsAreRefusedWithTheReason) {
    // A missing, a negative and an unrepresentably large duration share one message; 1e300 parses
    // as JSON but does not fit a float.
    const std::pair<const char*, const char*> cases[] = {
        {"{not json", "skeleton asset is not valid JSON"},
        {"[]", "skeleton asset needs a list of animations"},
        {R"({"animations": [{"duration": 1}]})", "skeleton asset: animation 0: needs a name"},
        {R"({"animations": [{"name": "a"}]})",
         "skeleton asset: animation 0 \"a\": needs a duration of 0 or more"},
        {R"({"animations": [{"name": "a", "duration": -1}]})",
         "skeleton asset: animation 0 \"a\": needs a duration of 0 or more"},
        {R"({"animations": [{"name": "a", "duration": 1e300}]})",
         "skeleton asset: animation 0 \"a\": needs a duration of 0 or more"},
        {R"({"animations": [{"name": "a", "duration": 1, "events": [{"name": "e"}]}]})",
         "skeleton asset: animation 0: an event needs a name and a time of 0 or more"},
        {R"({"animations": [{"name": "a", "duration": 1}, {"name": "a", "duration": 2}]})",
         "skeleton asset: animation \"a\" is listed twice"},
    };
    for (const auto& [json, error] : cases) {
        auto parsed = SkeletonData::Parse(json);
        EXPECT_FALSE(parsed) << json;
        EXPECT_EQ(parsed.Error(), error) << json;
    }
}

TEST_F(SkeletonTest, OneShotEntryCompletesOnceAndRaisesItsEvents) {
    AnimationState state(Card());
    auto entry = state.SetAnimation(0, "attack", false);
    int completes = 0;
    std::vector<std::string> events;
    // The callbacks capture locals by reference, so the updates that raise them must happen while
    // this scope is alive.
    entry->AddComplete([&](TrackEntry&) { ++completes; });
    entry->AddEvent([&](TrackEntry&, const SkeletonEvent& e) { events.push_back(e.name); });
    // Time runs 0.2, 0.4, 0.6, 0.8: the event at 0.25 falls in the second step and the end at 0.5
    // in the third. The fourth shows that neither is raised again.
    state.Update(0.2f);
    EXPECT_TRUE(events.empty());
    state.Update(0.2f);
    EXPECT_EQ(events, std::vector<std::string>{"hit"});
    EXPECT_EQ(completes, 0);
    state.Update(0.2f);
    state.Update(0.2f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(entry->IsComplete());
}

TEST_F(SkeletonTest, LoopingEntryCompletesEveryCycleAndAReplacedEntryIsSilent) {
    AnimationState state(Card());
    auto idle = state.SetAnimation(0, "idle01", true);
    int completes = 0;
    idle->AddComplete([&](TrackEntry&) { ++completes; });
    // 25 steps of 0.1 reach about 2.5 s, passing the ends of the 1 s cycle at 1 and 2.
    for (int i = 0; i < 25; ++i) state.Update(0.1f);
    EXPECT_EQ(completes, 2);
    auto attack = state.SetAnimation(0, "attack", false);
    // The idle entry would have finished its third cycle within this second, so an unchanged count
    // shows that it no longer advances once replaced.
    state.Update(1.0f);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(state.GetCurrent(0), attack);
}

TEST_F(SkeletonTest, CompletionMayStartTheNextAnimation) {
    AnimationState state(Card());
    auto attack = state.SetAnimation(0, "attack", false);
    // The callback replaces the very entry that is completing, from inside Update, so Update must
    // cope with its track changing under it.
    attack->AddComplete([&](TrackEntry&) { state.SetAnimation(0, "idle01", true); });
    state.Update(0.6f);
    ASSERT_NE(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "idle01");
    EXPECT_TRUE(state.GetCurrent(0)->Loop());
}

TEST_F(SkeletonTest, MissingAnimationLogsAndKeepsTheTrack) {
    AnimationState state(Card());
    auto idle = state.SetAnimation(0, "idle01", true);
    // A failed lookup returns null and must leave the playing entry in place, not clear the track.
    EXPECT_EQ(state.SetAnimation(0, "run", true), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Skeleton animation \"run\" not found in skeleton \"card\""));
    EXPECT_EQ(state.GetCurrent(0), idle);
    // Emptying leaves a current entry on the track that reports itself as empty, so GetCurrent is
    // not null here.
    state.SetEmptyAnimations(0);
    EXPECT_TRUE(state.GetCurrent(0)->IsEmptyAnimation());
}

TEST_F(SkeletonTest, GraphicStartsItsAnimationAndAdvancesOnTheFrameClock) {
    auto* go = GameObject::Create("Skin");
    auto* graphic = go->AddComponent<SkeletonGraphic>();
    // No SetAnimation call is made in this test: the graphic itself has to start the named
    // animation on track 0.
    graphic->startingAnimation = "idle01";
    graphic->SetSkeletonDataAsset(Card());
    StepFrames(3, 0.1);
    auto entry = graphic->GetAnimationState()->GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->AnimationName(), "idle01");
    // All three frames count, including the first: 3 * 0.1 = 0.3.
    EXPECT_NEAR(entry->TrackTime(), 0.3f, 1e-5);
}

}  // namespace
}  // namespace dh::engine
