/*
 * These tests parse timeline assets and play them through a PlayableDirector, stepping the
 * fixture's frame clock by fixed amounts. What the director does is observed through recorders:
 * Listener collects signal methods, NoteClip collects the life cycle of clip behaviours, and a
 * bound object shows activation. A run needs the asset set before Play, and clip asset types
 * registered before the JSON that names them is parsed. Frame counts place the playhead before,
 * inside or after a clip or signal.
 */
#include <gtest/gtest.h>

#include "engine/anim/PlayableDirector.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::engine {
namespace {

using TimelineTest = test::EngineFixture;

// Outputs are the non-group tracks in document order: MinionStage 0, Flash 1, Signals 2. Roots are
// counted separately: Cards 0, Signals 1. No duration is given, so it follows from the content.
const char* kTimeline = R"({"tracks": [
    {"name": "Cards", "kind": "Group", "children": [
        {"name": "MinionStage", "kind": "Animation", "clips": [{"start": 0, "duration": 2}]},
        {"name": "Flash", "kind": "Activation", "clips": [{"start": 0.5, "duration": 0.5}]}]},
    {"name": "Signals", "kind": "Signal", "signals": [{"time": 1, "method": "OnMid"},
                                                      {"time": 3, "method": "OnEnd"}]}]})";

// Stands on the director's own object and keeps method names in arrival order, so tests can
// compare both which signals came and when.
class Listener : public Component {
  public:
    std::vector<std::string> messages;

  protected:
    bool OnMessage(std::string_view method, std::string_view) override {
        messages.emplace_back(method);
        return true;
    }
};

// A clip asset whose behaviours write down what they hear, as "play:<note>" and so on.
class NoteClip : public PlayableAsset {
  public:
    // Shared by all behaviours because the graph creates and destroys them out of the test's
    // reach; the notes outlive them. It also outlives a test, so it must be cleared before a run.
    static inline std::vector<std::string> heard;
    std::string note;

    class Behaviour : public PlayableBehaviour {
      public:
        // The behaviour keeps its own copy of the note, so it does not depend on the clip asset
        // staying alive.
        explicit Behaviour(std::string n) : note(std::move(n)) {}
        void OnBehaviourPlay() override { heard.push_back("play:" + note); }
        void OnBehaviourPause() override { heard.push_back("pause:" + note); }
        void OnPlayableDestroy() override { heard.push_back("destroy:" + note); }
        std::string note;
    };
    std::unique_ptr<PlayableBehaviour> CreatePlayable(GameObject& owner) const override {
        // Putting the owner's name in the note lets the test check that the director's own object
        // is handed in: "Director/a".
        return std::make_unique<Behaviour>(owner.Name() + "/" + note);
    }
    static void Register() {
        PlayableAsset::Register("Note", [](const nlohmann::json& f, std::string& error) {
            auto clip = std::make_shared<NoteClip>();
            // Refusal is signalled by a null asset together with the error text.
            if (!f.contains("note") || !f["note"].is_string()) {
                error = "note must be a string";
                return std::shared_ptr<PlayableAsset>();
            }
            clip->note = f["note"].get<std::string>();
            return std::shared_ptr<PlayableAsset>(clip);
        });
    }
};

TEST_F(TimelineTest, ClipBehavioursHearTheirClipStartAndEndAndTheGraphGo) {
    // Registration comes first because parsing refuses an unknown clip asset type.
    NoteClip::Register();
    NoteClip::heard.clear();
    auto* director = GameObject::Create("Director")->AddComponent<PlayableDirector>();
    // Clip "a" covers 0.25 to 0.55 s. The second clip has no asset and so adds no notes, and the
    // muted clip, starting at 0, would be heard first if muting were ignored. The given duration
    // of 1 outlasts the last clip, which ends at 0.7.
    director->SetPlayableAsset(TimelineAsset::Parse(R"({"duration": 1, "tracks": [
        {"name": "Sfx", "kind": "Audio", "clips": [
            {"start": 0.25, "duration": 0.3, "asset": {"type": "Note", "fields": {"note": "a"}}},
            {"start": 0.6, "duration": 0.1}]},
        {"name": "Muted", "kind": "Audio", "muted": true, "clips": [
            {"start": 0, "duration": 1, "asset": {"type": "Note", "fields": {"note": "m"}}}]}]})")
                                   .Value());
    director->Play();
    // 0.2 s is still before the clip's start at 0.25.
    StepFrames(2, 0.1);
    EXPECT_TRUE(NoteClip::heard.empty());
    Step(0.1);  // 0.3 s
    EXPECT_EQ(NoteClip::heard, std::vector<std::string>{"play:Director/a"});
    StepFrames(3, 0.1);  // 0.6 s
    EXPECT_EQ(NoteClip::heard.back(), "pause:Director/a");
    // Eleven frames in all, about 1.1 s, which is past the duration of 1. The destroy note comes
    // from the graph being torn down, after the clip's own pause.
    StepFrames(5, 0.1);  // the end: wrap mode None stops
    EXPECT_FALSE(director->IsGraphValid());
    EXPECT_EQ(NoteClip::heard, (std::vector<std::string>{"play:Director/a", "pause:Director/a",
                                                         "destroy:Director/a"}));

    // The same director plays again from the start, and three frames put it at 0.3 s, inside clip
    // "a".
    NoteClip::heard.clear();
    director->Play();
    StepFrames(3, 0.1);
    director->Stop();  // stopped inside the clip: no pause, the graph goes
    EXPECT_EQ(NoteClip::heard, (std::vector<std::string>{"play:Director/a", "destroy:Director/a"}));
}

TEST_F(TimelineTest, AssetIndexesOutputsRootsAndDuration) {
    auto asset = TimelineAsset::Parse(kTimeline).Value();
    // The last signal at 3 s sets the length, beyond the longest clip's end at 2.
    EXPECT_DOUBLE_EQ(asset->Duration(), 3);
    ASSERT_EQ(asset->Outputs().size(), 3u);
    EXPECT_EQ(asset->Outputs()[0].streamName, "MinionStage");
    EXPECT_EQ(asset->Outputs()[2].streamName, "Signals");
    // A group lasts until its latest child ends: the larger of 2 and 0.5 + 0.5.
    EXPECT_DOUBLE_EQ(asset->GetRootTrack(0)->Duration(), 2);
    EXPECT_EQ(asset->GetRootTrack(0)->children.size(), 2u);
    // Indexes past the end or below zero give null, so callers can probe without checking the
    // count.
    EXPECT_EQ(asset->GetRootTrack(5), nullptr);
    EXPECT_EQ(asset->GetOutputTrack(-1), nullptr);
}

TEST_F(TimelineTest, BadTimelineAssetsAreRefusedWithTheReason) {
    // Messages carry the path to the fault, down through groups, as in track 0 "G" child 0 "S". An
    // empty list of children on a non-group track is already refused: its presence counts, not its
    // content.
    const std::pair<const char*, const char*> cases[] = {
        {"", "timeline asset is not valid JSON"},
        {R"({"tracks": 3})", "timeline asset needs a list of tracks"},
        {R"({"tracks": [{"kind": "Animation"}]})",
         "timeline asset: track 0: a track needs a name and a kind"},
        {R"({"tracks": [{"name": "A", "kind": "Animation", "clips": [{"start": -1, "duration": 1}]}]})",
         "timeline asset: track 0 \"A\": a clip needs a start and a duration of 0 or more"},
        {R"({"tracks": [{"name": "A", "kind": "Animation", "children": []}]})",
         "timeline asset: track 0 \"A\": only a group track holds a list of children"},
        {R"({"tracks": [{"name": "G", "kind": "Group", "children": [{"name": "S", "kind": "Signal",
             "signals": [{"time": 1}]}]}]})",
         "timeline asset: track 0 \"G\" child 0 \"S\": a signal needs a time and a method"},
        {R"({"tracks": [{"name": "A", "kind": "Audio", "clips": [{"start": 0, "duration": 1,
             "asset": {"type": "Nope"}}]}]})",
         "timeline asset: track 0 \"A\": unknown clip asset type \"Nope\""},
        {R"({"tracks": [{"name": "A", "kind": "Audio", "clips": [{"start": 0, "duration": 1,
             "asset": 3}]}]})",
         "timeline asset: track 0 \"A\": a clip asset needs a type"},
        {R"({"duration": "long", "tracks": []})",
         "timeline asset: duration must be 0 or more seconds"},
    };
    for (const auto& [json, error] : cases) {
        auto parsed = TimelineAsset::Parse(json);
        EXPECT_FALSE(parsed) << json;
        EXPECT_EQ(parsed.Error(), error) << json;
    }
}

TEST_F(TimelineTest, DirectorPlaysSignalsActivationAndStopsAtTheEnd) {
    auto* go = GameObject::Create("Director");
    auto* listener = go->AddComponent<Listener>();
    auto* director = go->AddComponent<PlayableDirector>();
    auto asset = TimelineAsset::Parse(kTimeline).Value();
    director->SetPlayableAsset(asset);
    auto* flash = GameObject::Create("Flash");
    // Bindings are keyed by the track object itself, so the track must come from the same asset
    // that the director plays.
    director->SetGenericBinding(asset->GetOutputTrack(1).get(), flash);
    int played = 0, stopped = 0;
    director->AddPlayed([&](PlayableDirector&) { ++played; });
    director->AddStopped([&](PlayableDirector&) { ++stopped; });

    director->Play();
    EXPECT_TRUE(director->IsGraphValid());
    // 0.6 s lies inside the Flash clip, 0.5 to 1, and before the first signal at 1.
    StepFrames(6, 0.1);  // 0.6 s
    EXPECT_TRUE(flash->ActiveSelf());
    EXPECT_TRUE(listener->messages.empty());
    // 1.1 s has passed both the clip's end and the first signal.
    StepFrames(5, 0.1);  // 1.1 s
    EXPECT_FALSE(flash->ActiveSelf());
    EXPECT_EQ(listener->messages, std::vector<std::string>{"OnMid"});
    director->Pause();
    // A second of frames goes by while paused, and the playhead must not move.
    StepFrames(10, 0.1);
    EXPECT_NEAR(director->Time(), 1.1, 1e-6);
    director->Resume();
    // At double speed, ten frames add 2 s: 1.1 + 2 = 3.1, just past the end at 3. The signal
    // sitting on the end must still be sent before the stop.
    director->SetRootPlayableSpeed(2);
    StepFrames(10, 0.1);
    EXPECT_EQ(listener->messages, (std::vector<std::string>{"OnMid", "OnEnd"}));
    EXPECT_FALSE(director->IsGraphValid());
    // Play and Resume each count as played, whereas Pause does not count as stopped.
    EXPECT_EQ(played, 2);
    EXPECT_EQ(stopped, 1);
}

TEST_F(TimelineTest, PlayingFromTheEndFinishesAtOnceAndMutedSignalsStaySilent) {
    auto* go = GameObject::Create("Director");
    auto* listener = go->AddComponent<Listener>();
    auto* director = go->AddComponent<PlayableDirector>();
    auto asset = TimelineAsset::Parse(kTimeline).Value();
    director->SetPlayableAsset(asset);
    // Starting at 3 s, the signal at exactly that time is sent, while the one at 1 s, behind the
    // start, is not.
    director->SetInitialTime(director->Duration());
    director->Play();
    Step();
    EXPECT_EQ(listener->messages, std::vector<std::string>{"OnEnd"});
    EXPECT_FALSE(director->IsGraphValid());

    // The director holds this same asset object, so muting the track here affects its next Play.
    asset->GetRootTrack(1)->muted = true;
    director->SetInitialTime(0);
    director->Play();
    // Four seconds pass both signal times, so the single message left is the one from the first
    // run.
    StepFrames(40, 0.1);
    EXPECT_EQ(listener->messages.size(), 1u);
}

}  // namespace
}  // namespace dh::engine
