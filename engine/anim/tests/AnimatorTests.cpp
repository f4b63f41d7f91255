/*
 * Tests the animator by stepping frames by hand and checking what comes out: state names, curve
 * values, material properties, messages and state behaviour calls. Most cases parse a small
 * controller, give it to an Animator on a new object and step by small deltas, so the expected
 * values follow from the curve keys. Listener and Recorder write down what they hear in order,
 * which lets a test check the sequence as well as the content. The last case needs no object and
 * compares parse errors word for word.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::engine {
namespace {

using AnimatorTest = test::EngineFixture;

// Idle waits for the trigger; Burn runs for 1 second and goes back to Idle. Its event sits exactly
// at the end, so it also checks that the last instant is not skipped.
const char* kController = R"({"name": "Fx", "defaultState": "Idle", "states": [
    {"name": "Idle", "transitions": [{"trigger": "Go", "to": "Burn"}]},
    {"name": "Burn", "length": 1, "loop": false, "next": "Idle",
     "curves": [{"property": "m_Rongjie", "keys": [[0, 0], [1, 1]]},
                {"property": "material._Glow", "keys": [[0, 2], [1, 4]]}],
     "events": [{"time": 1, "function": "OnBurnt", "parameter": "x"}]}]})";

class Listener : public Component {
  public:
    std::vector<std::string> messages;

  protected:
    bool OnMessage(std::string_view method, std::string_view argument) override {
        // The colon is added even without an argument, so such a message is stored as "Done:".
        messages.push_back(std::string(method) + ":" + std::string(argument));
        return true;
    }
};

TEST_F(AnimatorTest, TriggerPlaysAOneShotStateDrivingCurvesAndEventsThenMovesOn) {
    auto* go = GameObject::Create("Card");
    auto* listener = go->AddComponent<Listener>();
    auto* renderer = go->AddComponent<MeshRenderer>();
    auto* animator = go->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(AnimatorController::Parse(kController).Value());
    // Starts at a value the curve from 0 to 1 cannot give, so a binding that is not called would
    // show.
    float rongjie = -1;
    animator->BindFloat("m_Rongjie", [&](float v) { rongjie = v; });
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    animator->SetTrigger("Go");
    // The step that takes the trigger already counts, so five steps make 0.5 s in Burn. Halfway,
    // the curve from 0 to 1 reads 0.5 and the one from 2 to 4 reads 3.
    StepFrames(5, 0.1);
    EXPECT_EQ(animator->CurrentStateName(), "Burn");
    EXPECT_NEAR(rongjie, 0.5f, 1e-5);
    MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    EXPECT_NEAR(block.GetFloat("_Glow"), 3.0f, 1e-5);
    // Eleven steps in all come to 1.1 s, one step more than Burn needs. Idle has no curves, so the
    // bound value is expected to stay at 1.
    StepFrames(6, 0.1);
    EXPECT_FLOAT_EQ(rongjie, 1);
    EXPECT_EQ(listener->messages, std::vector<std::string>{"OnBurnt:x"});
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndReenablingRestartsTheDefaultState) {
    auto* animator = GameObject::Create("Card")->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(AnimatorController::Parse(kController).Value());
    ASSERT_TRUE(animator->Play("Burn"));
    animator->SetEnabled(false);
    StepFrames(3, 0.1);
    // Had the disabled animator kept running, this would read about 0.3.
    EXPECT_FLOAT_EQ(animator->StateTime(), 0);
    animator->SetEnabled(true);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FALSE(animator->Play("Missing"));
}

// A state behaviour that writes down what it hears, as "enter:State" / "exit:State".
class Recorder : public StateMachineBehaviour {
  public:
    // Static because the factory makes the instances and the test holds none of them; the const
    // callbacks could not write to a plain member either.
    static inline std::vector<std::string> heard;
    void OnStateEnter(Animator&, const AnimatorState& state) const override {
        heard.push_back("enter:" + state.name);
    }
    void OnStateExit(Animator&, const AnimatorState& state) const override {
        heard.push_back("exit:" + state.name);
    }
};

// A target for curves with two fields, of which the test registers only m_Glow, so that other
// shows what happens to an unregistered name.
class Glow : public Component {
  public:
    float m_Glow = 0;
    float other = 0;
};

TEST_F(AnimatorTest, StateBehavioursHearTheFirstPlayedFrameAndEveryWayOut) {
    // Has to come before the parse, since an unknown behaviour type makes the controller fail.
    StateMachineBehaviour::Register("Recorder", [](const nlohmann::json&, std::string&) {
        return std::make_shared<Recorder>();
    });
    // The record is static and outlives the test, so a repeated run in the same process would
    // otherwise start with old entries.
    Recorder::heard.clear();
    auto* animator = GameObject::Create("Card")->AddComponent<Animator>();
    // No defaultState is given here; the test expects the first state listed, Idle, to start.
    animator->SetRuntimeAnimatorController(AnimatorController::Parse(R"({"states": [
        {"name": "Idle", "behaviours": [{"type": "Recorder"}],
         "transitions": [{"trigger": "Go", "to": "Burn"}]},
        {"name": "Burn", "length": 0.2, "loop": false, "next": "Idle",
         "behaviours": [{"type": "Recorder"}]}]})")
                                               .Value());
    EXPECT_TRUE(Recorder::heard.empty());  // entered, not yet played
    Step();
    EXPECT_EQ(Recorder::heard, std::vector<std::string>{"enter:Idle"});
    animator->SetTrigger("Go");
    StepFrames(4, 0.1);  // Burn plays 0.2 s, then Idle again
    EXPECT_EQ(Recorder::heard, (std::vector<std::string>{"enter:Idle", "exit:Idle", "enter:Burn",
                                                         "exit:Burn", "enter:Idle"}));
    // Disabling adds one exit to the five entries so far, and the two frames after it add nothing,
    // hence six.
    animator->SetEnabled(false);
    StepFrames(2, 0.1);
    EXPECT_EQ(Recorder::heard.back(), "exit:Idle");
    EXPECT_EQ(Recorder::heard.size(), 6u);
}

TEST_F(AnimatorTest, CurvesDriveRegisteredFieldsOfTheObjectsComponentsBeforeItsEvents) {
    Animator::RegisterAnimatedFloat("m_Glow", &Glow::m_Glow);
    auto* go = GameObject::Create("Card");
    auto* glow = go->AddComponent<Glow>();
    auto* animator = go->AddComponent<Animator>();
    auto* listener = go->AddComponent<Listener>();
    animator->SetRuntimeAnimatorController(AnimatorController::Parse(R"({"states": [
        {"name": "Burn", "length": 0.4, "loop": false,
         "curves": [{"property": "m_Glow", "keys": [[0, 0], [0.4, 2]]},
                    {"property": "other", "keys": [[0, 5]]}],
         "events": [{"time": 0.4, "function": "Done"}]}]})")
                                               .Value());
    // The curve climbs by 2 over 0.4 s, so a step of 0.1 adds 0.5. These three steps stop short of
    // the end, where the event lies.
    for (float expected : {0.5f, 1.0f, 1.5f}) {
        Step(0.1);
        EXPECT_NEAR(glow->m_Glow, expected, 1e-5);
    }
    EXPECT_TRUE(listener->messages.empty());
    Step(0.1);
    EXPECT_FLOAT_EQ(glow->m_Glow, 2);  // already at the end when "Done" is sent
    EXPECT_EQ(listener->messages, std::vector<std::string>{"Done:"});
    EXPECT_FLOAT_EQ(glow->other, 0);  // not registered
    // The animator still evaluates a curve that has no field to drive, and its value can be read
    // by name. The single key at 0 gives 5 at 0.4 too.
    EXPECT_FLOAT_EQ(animator->GetAnimatedFloat("other"), 5);
}

TEST_F(AnimatorTest, BadControllersAreRefusedWithTheReason) {
    // Pairs of input and full message, so rewording a parser error means changing its row. The
    // events case expects only the state's index, while the curve and behaviour cases also expect
    // its name.
    const std::pair<const char*, const char*> cases[] = {
        {"nope", "animator controller is not valid JSON"},
        {R"({"states": [{"name": "A", "next": "B"}]})",
         "animator controller: state \"A\" leads to a missing state"},
        {R"({"defaultState": "X", "states": [{"name": "A"}]})",
         "animator controller: default state \"X\" is not one of its states"},
        {R"({"states": [{"name": "A", "curves": [{"property": "p", "keys": [[0]]}]}]})",
         "animator controller: state 0 \"A\": a key is [time, value]"},
        {R"({"states": [{"name": "A", "events": {}}]})",
         "animator controller: state 0: events must be a list"},
        {R"({"states": [{"name": "A", "behaviours": [{"type": "Nope"}]}]})",
         "animator controller: state 0 \"A\": unknown behaviour type \"Nope\""},
        {R"({"states": [{"name": "A", "behaviours": [{}]}]})",
         "animator controller: state 0 \"A\": a behaviour needs a type"},
    };
    for (const auto& [json, error] : cases) {
        auto parsed = AnimatorController::Parse(json);
        // The input is printed on failure because the rows have no names to tell them apart.
        EXPECT_FALSE(parsed) << json;
        EXPECT_EQ(parsed.Error(), error) << json;
    }
}

}  // namespace
}  // namespace dh::engine
