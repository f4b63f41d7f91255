/*
 * Tests for playing a timeline through TimelineCtrl and for binding scene objects to its tracks by
 * name. TimelineBindDispatch on an object names a director and a track, TimelineBindReceive on the
 * director's object takes those requests, and the result is read back with GetGenericBinding. The
 * tests cover both orders in which the two sides can become active, as well as speed, mirroring,
 * muting and completion. Components are mostly added to inactive objects, so that their fields are
 * set before activation makes them act.
 */
#include <gtest/gtest.h>

#include "effects/TimelineAnimatorControl.h"
#include "effects/TimelineBindDispatch.h"
#include "effects/TimelineBindReceive.h"
#include "effects/TimelineCtrl.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

using engine::GameObject;

// Two numberings are used on this document. Output tracks skip the group and count its children: 0
// MinionStage (animation), 1 MinionStageWide, 2 MinionStage (activation), 3 Hero, 4 End. Root
// tracks are 0 Stage, 1 Hero, 2 End.
const char* kTimeline = R"({"tracks": [
    {"name": "Stage", "kind": "Group", "children": [
        {"name": "MinionStage", "kind": "Animation", "clips": [{"start": 0, "duration": 2}]},
        {"name": "MinionStageWide", "kind": "Animation", "clips": [{"start": 0, "duration": 3}]},
        {"name": "MinionStage", "kind": "Activation", "clips": [{"start": 0, "duration": 1}]}]},
    {"name": "Hero", "kind": "Animation", "clips": [{"start": 0, "duration": 4}]},
    {"name": "End", "kind": "Signal", "signals": [{"time": 4, "method": "OnCompleteBySignal"}]}]})";

// The members director and asset refer to the result of the latest MakeDirector call, so Output
// reads the tracks of that timeline and not those of an earlier director.
class TimelineCtrlTest : public test::EngineFixture {
  protected:
    // A director object named `name` playing the timeline, created inactive so that the
    // components on it are set up before it wakes.
    GameObject* MakeDirector(const char* name) {
        auto* go = GameObject::Create(name);
        go->SetActive(false);
        director = go->AddComponent<engine::PlayableDirector>();
        // Each director gets its own parsed asset, so a track muted on one timeline does not stay
        // muted on the next.
        asset = engine::TimelineAsset::Parse(kTimeline).Value();
        director->SetPlayableAsset(asset);
        return go;
    }
    const engine::TrackAsset* Output(int i) const { return asset->GetOutputTrack(i).get(); }

    engine::PlayableDirector* director = nullptr;
    std::shared_ptr<engine::TimelineAsset> asset;
};

TEST_F(TimelineCtrlTest, InitIndexesOutputsAndMeasuresRootTracks) {
    auto* go = MakeDirector("Director");
    auto* ctrl = go->AddComponent<TimelineCtrl>();
    go->SetActive(true);
    ctrl->Init();
    // Five outputs give four entries, because two of them share the name MinionStage.
    EXPECT_EQ(ctrl->bindings.size(), 4u);
    EXPECT_EQ(ctrl->bindings["MinionStage"].sourceObject.get(), Output(0));  // the first wins
    // The longest child of Stage decides: the ends are at 2, 3 and 1 seconds, so the result is 3.
    EXPECT_DOUBLE_EQ(ctrl->GetRootTrackMaxDuration(0), 3);
    EXPECT_DOUBLE_EQ(ctrl->GetRootTrackMaxDuration(1), 0);  // no children
    EXPECT_DOUBLE_EQ(ctrl->GetRootTrackMaxDuration(9), 0);

    auto* hero = GameObject::Create("Hero");
    EXPECT_TRUE(ctrl->SetBinding("Hero", hero));
    EXPECT_EQ(director->GetGenericBinding(Output(3)), hero);
    // An unknown track name returns false and logs an error that names both the director's object
    // and the track.
    EXPECT_FALSE(ctrl->SetBinding("Villain", hero));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error,
                     "TimelineCtrl on \"Director\": the timeline has no track \"Villain\""));

    // MuteTrack takes an output index, so 3 is Hero, while MuteRootTrack takes a root index, so 0
    // is Stage.
    ctrl->MuteTrack(3);
    ctrl->MuteRootTrack(0);
    EXPECT_TRUE(asset->GetOutputTrack(3)->muted);
    EXPECT_TRUE(asset->GetRootTrack(0)->muted);
    ctrl->UnMuteRootTrack(0);
    EXPECT_FALSE(asset->GetRootTrack(0)->muted);
}

TEST_F(TimelineCtrlTest, InitWithoutAnAssetLeavesBindingsEmpty) {
    auto* go = MakeDirector("Director");
    director->SetPlayableAsset(nullptr);
    auto* ctrl = go->AddComponent<TimelineCtrl>();
    go->SetActive(true);
    ctrl->Init();
    EXPECT_TRUE(ctrl->bindings.empty());
    // Without an asset a lookup fails by returning false, and durations are 0.
    EXPECT_FALSE(ctrl->SetBinding("Hero", go));
    EXPECT_DOUBLE_EQ(ctrl->GetRootTrackMaxDuration(0), 0);
}

TEST_F(TimelineCtrlTest, ASpeedOfZeroPlaysAtOneFromTheNextFrame) {
    auto* go = MakeDirector("Director");
    auto* ctrl = go->AddComponent<TimelineCtrl>();
    go->SetActive(true);
    ctrl->Init();
    ctrl->speed = 2;
    Step(0);  // the controller starts
    ctrl->Play();
    EXPECT_FLOAT_EQ(director->RootPlayableSpeed(), 2);
    // The zero is replaced in the following step, where both the field and the running graph end
    // up at 1.
    ctrl->speed = 0;
    Step(0.1);
    EXPECT_FLOAT_EQ(ctrl->speed, 1);
    EXPECT_FLOAT_EQ(director->RootPlayableSpeed(), 1);
    // The time is taken after the correction, so the next step of 0.1 must advance the director by
    // just 0.1.
    const double before = director->Time();
    Step(0.1);
    EXPECT_NEAR(director->Time() - before, 0.1, 1e-6);
}

TEST_F(TimelineCtrlTest, MirroringFlipsOnlyTheChosenAxis) {
    auto* go = MakeDirector("Director");
    auto* ctrl = go->AddComponent<TimelineCtrl>();
    auto* a = GameObject::Create("A");
    a->GetTransform().SetLocalScale({2, 3, -4});
    // The null entry checks that a gap in the list does not stop the other transforms from being
    // mirrored.
    ctrl->ReverseXTransforms = {a, nullptr};
    ctrl->ReverseZTransforms = {a};
    ctrl->SetReverseXTransforms(true);
    EXPECT_EQ(a->GetTransform().LocalScale(), glm::vec3(-2, 3, -4));
    // Z was not mirrored before this call, yet its -4 becomes 4. X returns from -2 to 2 in the
    // next call.
    ctrl->SetReverseZTransforms(false);
    ctrl->SetReverseXTransforms(false);
    EXPECT_EQ(a->GetTransform().LocalScale(), glm::vec3(2, 3, 4));
}

TEST_F(TimelineCtrlTest, MinionStageBindsTheWideTrackOnAWideScreen) {
    struct Case {
        int width, height;
        int boundOutput;
    };
    // 768 by 1024 has a width to height ratio of 0.75 and binds output 1, the wide track. 1080 by
    // 1920 has 0.5625 and binds output 0. The dispatcher asks for MinionStage in both rounds.
    for (const Case& c : {Case{768, 1024, 1}, Case{1080, 1920, 0}}) {
        engine::Device::SetScreenSize(c.width, c.height);
        auto* go = MakeDirector("Director");
        go->AddComponent<TimelineBindReceive>();
        go->SetActive(true);
        auto* minion = GameObject::Create("Minion");
        minion->SetActive(false);
        auto* dispatch = minion->AddComponent<TimelineBindDispatch>();
        dispatch->_bindDirectorName = "Director";
        dispatch->_bindTrackName = "MinionStage";
        minion->SetActive(true);
        EXPECT_EQ(director->GetGenericBinding(Output(c.boundOutput)), minion) << c.height;
        // 1 - boundOutput is the other of the two tracks, which must stay unbound.
        EXPECT_EQ(director->GetGenericBinding(Output(1 - c.boundOutput)), nullptr) << c.height;
        // Deactivating the dispatcher's object must take its binding away again.
        minion->SetActive(false);
        EXPECT_EQ(director->GetGenericBinding(Output(c.boundOutput)), nullptr) << c.height;
        GameObject::Destroy(go);
        GameObject::Destroy(minion);
        // Both rounds use the names Director and Minion, so the destroyed objects get a step
        // before new ones are created.
        Step();
    }
}

TEST_F(TimelineCtrlTest, AReceiverEnabledLaterCollectsItsDispatchersAndIgnoresOthers) {
    engine::Device::SetScreenSize(1080, 1920);
    std::vector<GameObject*> objects;
    // These dispatchers become active while no receiver exists, so their requests have to wait for
    // one. The timeline has no track called Missing, and that request must not disturb the other
    // two.
    for (const char* track : {"Hero", "End", "Missing"}) {
        auto* go = GameObject::Create(track);
        go->SetActive(false);
        auto* d = go->AddComponent<TimelineBindDispatch>();
        d->_bindDirectorName = "Director";
        d->_bindTrackName = track;
        go->SetActive(true);
        objects.push_back(go);
    }
    auto* other = GameObject::Create("Other");
    other->SetActive(false);
    auto* d = other->AddComponent<TimelineBindDispatch>();
    // This object asks for the same Hero track but for another director. It becomes active after
    // the first Hero, so it could displace objects[0] if the director name were ignored.
    d->_bindDirectorName = "Elsewhere";
    d->_bindTrackName = "Hero";
    other->SetActive(true);

    auto* go = MakeDirector("Director");
    go->AddComponent<TimelineBindReceive>();
    go->SetActive(true);
    EXPECT_EQ(director->GetGenericBinding(Output(3)), objects[0]);
    EXPECT_EQ(director->GetGenericBinding(Output(4)), objects[1]);
}

TEST_F(TimelineCtrlTest, PlayStartsBoundControlsAndTheCompletionSignalFiresOnce) {
    auto* go = MakeDirector("Director");
    auto* receive = go->AddComponent<TimelineBindReceive>();
    go->SetActive(true);
    auto* hero = GameObject::Create("Hero");
    hero->SetActive(false);
    auto* animator = hero->AddComponent<engine::Animator>();
    hero->AddComponent<TimelineAnimatorControl>();  // _defaultEnable false
    auto* d = hero->AddComponent<TimelineBindDispatch>();
    d->_bindDirectorName = "Director";
    d->_bindTrackName = "Hero";
    hero->SetActive(true);
    // The animator is switched off once its control is active and stays off until the receiver
    // plays.
    EXPECT_FALSE(animator->Enabled());

    int completes = 0;
    receive->RegisterOnCompleteAction([&] { ++completes; });
    // Registering an empty callback must be harmless when the completion runs.
    receive->RegisterOnCompleteAction(nullptr);
    receive->Play();
    EXPECT_TRUE(animator->Enabled());
    // 45 steps of 0.1 reach 4.5 seconds, past the signal at 4.
    StepFrames(45, 0.1);
    EXPECT_EQ(completes, 1);
    // The callback was dropped after its first run, so a second completion finds nothing to call.
    // It has to be registered again below to be counted a second time.
    receive->OnCompleteBySignal();
    EXPECT_EQ(completes, 1);

    receive->RegisterOnCompleteAction([&] { ++completes; });
    // The target of 100 is limited to the timeline's length of 4. The signal sits at that same
    // time, so the completion follows in the next step, and the graph is gone after it.
    receive->JumpTargetTime(100);  // beyond the end: plays from the end
    EXPECT_FALSE(animator->Enabled());
    EXPECT_DOUBLE_EQ(director->Time(), 4);
    Step();
    EXPECT_EQ(completes, 2);
    EXPECT_FALSE(director->IsGraphValid());
}

}  // namespace
}  // namespace dh
