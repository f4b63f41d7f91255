/*
 * Checks the engine's frame loop, object lifetime, transforms, scene changes, messages and clock
 * through a fixture that advances frames with Step. Most lifecycle tests attach a Probe, which
 * appends a line to a shared trace for each hook, and then compare the trace with the expected
 * order. A trace is often cleared between phases so that the next comparison sees just what one
 * action or frame produced. Hooks that run directly in a call show up before the next Step,
 * deferred work after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <thread>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::engine {
namespace {

using Trace = std::vector<std::string>;

// Writes each hook as "tag:what", so several probes can share one trace and still be told apart.
// With no trace set it records nothing.
class Probe : public Component {
  public:
    // Shared: the probe's last hooks run when the fixture tears the engine down.
    std::shared_ptr<Trace> trace;
    std::string tag = "p";
    void Note(const std::string& what) {
        if (trace) trace->push_back(tag + ":" + what);
    }
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void FixedUpdate() override { Note("fixed"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "focus" : "unfocus"); }
    void OnApplicationPause(bool p) override { Note(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { Note("quit"); }
    void OnSceneLoaded(Scene& s) override { Note("loaded " + s.Name()); }
    bool OnMessage(std::string_view m, std::string_view a) override {
        Note(std::string(m) + "(" + std::string(a) + ")");
        // Reports the message as handled.
        return true;
    }
};

// A probe that records from its construction on (Awake runs inside AddComponent).
Probe* AddProbe(GameObject* go, const std::shared_ptr<Trace>& trace, std::string tag = "p") {
    // Fills the fields in the constructor because setting them on the pointer AddComponent returns
    // would be too late: the awake and enable entries would be lost.
    struct Tracing : Probe {
        Tracing(std::shared_ptr<Trace> t, std::string g) {
            trace = std::move(t);
            tag = std::move(g);
        }
    };
    return go->AddComponent<Tracing>(trace, std::move(tag));
}

using EngineTest = test::EngineFixture;

// Awake and OnEnable run during AddComponent, before any frame. Start waits for the first frame
// and precedes even FixedUpdate there.
TEST_F(EngineTest, LifecycleOrderOverFrames) {
    auto traceOwner = std::make_shared<Trace>();
    Trace& trace = *traceOwner;
    Engine().SetFixedDeltaTime(0.02f);
    AddProbe(GameObject::Create("a"), traceOwner);
    EXPECT_EQ(trace, (Trace{"p:awake", "p:enable"}));
    trace.clear();
    // Exactly one fixed step of 0.02 fits, hence one "p:fixed".
    Step(0.02);
    EXPECT_EQ(trace, (Trace{"p:start", "p:fixed", "p:update", "p:late"}));
    trace.clear();
    Step(0.01);  // less than one fixed step
    EXPECT_EQ(trace, (Trace{"p:update", "p:late"}));
}

// Destroying a parent takes its child along, child first, and each is disabled before it is
// destroyed. The expected trace holds no update entries, so objects waiting for destruction are
// already left out of that frame's updates.
TEST_F(EngineTest, DestructionIsDeferredToTheEndOfTheFrameAndHandlesReadNull) {
    auto traceOwner = std::make_shared<Trace>();
    Trace& trace = *traceOwner;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child");
    child->GetTransform().SetParent(&parent->GetTransform());
    AddProbe(parent, traceOwner, "parent");
    Probe* childProbe = AddProbe(child, traceOwner, "child");
    // A Ref can be asked after the object's death whether it is gone; the raw childProbe pointer
    // would dangle by then.
    Ref<Probe> ref(childProbe);
    Step();
    trace.clear();
    GameObject::Destroy(parent);
    EXPECT_FALSE(ref.IsNull());  // still alive until the frame ends
    Step();
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(Engine().Find("child"), nullptr);
    EXPECT_EQ(trace, (Trace{"child:disable", "child:destroy", "parent:disable", "parent:destroy"}));
}

TEST_F(EngineTest, InactiveObjectsSkipUpdatesAndWakeOnActivation) {
    auto traceOwner = std::make_shared<Trace>();
    Trace& trace = *traceOwner;
    // A long fixed step keeps "p:fixed" entries out of the traces compared below.
    Engine().SetFixedDeltaTime(1.0f);
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    AddProbe(go, traceOwner);
    Step();
    EXPECT_TRUE(trace.empty());  // no Awake while inactive
    go->SetActive(true);
    Step();
    // All of the delayed start-up happens now, in the same order as for an object that was active
    // from the beginning.
    EXPECT_EQ(trace, (Trace{"p:awake", "p:enable", "p:start", "p:update", "p:late"}));
    trace.clear();
    go->GetComponent<Probe>()->SetEnabled(false);
    Step();
    // Disabling a component runs OnDisable, and the following frame adds no update.
    EXPECT_EQ(trace, Trace{"p:disable"});
}

// A parent's activation, and a move to an inactive or active parent, reach the components
// below it at once: their state and whether the frame updates them.
TEST_F(EngineTest, AParentsActivationReachesTheComponentsBelowIt) {
    auto traceOwner = std::make_shared<Trace>();
    Trace& trace = *traceOwner;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child");
    auto* other = GameObject::Create("other");
    child->GetTransform().SetParent(&parent->GetTransform());
    Probe* probe = AddProbe(child, traceOwner);
    Step(0.01);
    trace.clear();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool active;
    };
    // The cases build on each other and must stay in this order: the parent turned off by the
    // first is still off when the child leaves it and comes back, until the last one turns it on.
    const Case cases[] = {
        {"parent deactivated", [&] { parent->SetActive(false); }, false},
        {"moved under an active parent",
         [&] { child->GetTransform().SetParent(&other->GetTransform()); }, true},
        {"moved back under the inactive one",
         [&] { child->GetTransform().SetParent(&parent->GetTransform()); }, false},
        {"parent activated", [&] { parent->SetActive(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Checked before the Step, which shows that the state changes with the call and not at the
        // next frame.
        EXPECT_EQ(probe->IsActiveAndEnabled(), c.active);
        // Drops the enable or disable entry of the change itself, leaving just what the frame
        // calls.
        trace.clear();
        Step(0.01);
        EXPECT_EQ(trace, c.active ? (Trace{"p:update", "p:late"}) : Trace{});
    }
}

// A component destroyed at once by an earlier one's Update is not called; the rest are, in
// order, that frame and the next; one that stays disabled never starts and holds up no one.
TEST_F(EngineTest, TheFrameWalksSurviveDestructionMidWalkAndWaitingStarts) {
    auto trace = std::make_shared<Trace>();
    struct Killer : Component {
        Component* victim = nullptr;
        std::shared_ptr<Trace> trace;
        void Update() override {
            trace->push_back("killer:update");
            // The exchange empties the pointer before the destruction, so the next frame's Update
            // does not destroy the same component twice.
            if (victim) Engine::Current().DestroyImmediate(std::exchange(victim, nullptr));
        }
    };
    // Creation order matters: the killer comes before its victim, so the victim is removed while
    // its own update is still ahead in the same walk. "l" comes last, to show that the walk
    // carries on past the gap.
    auto* killer = GameObject::Create("k")->AddComponent<Killer>();
    killer->trace = trace;
    Probe* victim = AddProbe(GameObject::Create("v"), trace, "v");
    Probe* sleeper = AddProbe(GameObject::Create("s"), trace, "s");
    sleeper->SetEnabled(false);
    AddProbe(GameObject::Create("l"), trace, "l");
    // Gets the starts of the enabled components out of the way; the trace is cleared afterwards.
    Step();
    trace->clear();
    killer->victim = victim;
    Step();
    Step();
    // Keeps update and start entries and drops the rest, such as the victim's disable and destroy.
    // A start of the sleeper would show up here and fail the comparison.
    const Trace updates = [&] {
        Trace u;
        for (const auto& t : *trace)
            if (t.find("update") != std::string::npos || t.find("start") != std::string::npos)
                u.push_back(t);
        return u;
    }();
    EXPECT_EQ(updates, (Trace{"killer:update", "l:update", "killer:update", "l:update"}));
    trace->clear();
    sleeper->SetEnabled(true);
    Step();
    // The sleeper's Start was postponed, not lost: it runs once, ahead of its first Update.
    EXPECT_EQ(std::count(trace->begin(), trace->end(), "s:start"), 1);
    EXPECT_LT(std::find(trace->begin(), trace->end(), "s:start"),
              std::find(trace->begin(), trace->end(), "s:update"));
}

TEST_F(EngineTest, TransformHierarchyAndWorldPose) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    auto* c = GameObject::Create("c");
    a->GetTransform().SetLocalPosition({10, 0, 0});
    a->GetTransform().SetLocalScale({2, 2, 2});
    b->GetTransform().SetParent(&a->GetTransform(), false);
    b->GetTransform().SetLocalPosition({1, 0, 0});
    // The parent's scale applies to the child's offset: 10 + 2 * 1 = 12.
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(b->GetTransform().Position(), glm::vec3(12, 0, 0), 1e-5f)));
    c->GetTransform().SetPosition({5, 5, 5});
    // The stored local position becomes (5 - 10) / 2 = -2.5 on x and 5 / 2 = 2.5 on y and z, which
    // maps back to (5, 5, 5).
    c->GetTransform().SetParent(&a->GetTransform(), true);  // keeps its world position
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(c->GetTransform().Position(), glm::vec3(5, 5, 5), 1e-4f)));
    EXPECT_EQ(a->GetTransform().ChildCount(), 2);
    // Children were [b, c] in the order they were attached; now they are [c, b], so b has index 1.
    c->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(a->GetTransform().GetChild(0), &c->GetTransform());
    EXPECT_EQ(b->GetTransform().GetSiblingIndex(), 1);
    EXPECT_EQ(Engine().Find("a/c"), c);
    EXPECT_EQ(Engine().Find("a/missing"), nullptr);
    // b is below a, so the call returns before touching any link and a stays a root.
    a->GetTransform().SetParent(&b->GetTransform());  // a cycle is refused
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
}

// LoadScene just requests the change. The old objects live until the next Step, which removes
// them, runs the builder for the new scene and tells the surviving components about it.
TEST_F(EngineTest, SceneChangeKeepsOnlySurvivingObjects) {
    auto traceOwner = std::make_shared<Trace>();
    Trace& trace = *traceOwner;
    auto* keep = GameObject::Create("keep");
    GameObject::DontDestroyOnLoad(keep);
    AddProbe(keep, traceOwner, "keep");
    Ref<GameObject> gone(GameObject::Create("gone"));
    Engine().RegisterSceneBuilder("Level", [](Scene&) { GameObject::Create("built"); });
    Engine().LoadScene("Level");
    EXPECT_FALSE(gone.IsNull());
    Step();
    EXPECT_TRUE(gone.IsNull());
    EXPECT_NE(Engine().Find("keep"), nullptr);
    EXPECT_NE(Engine().Find("built"), nullptr);
    EXPECT_EQ(Engine().ActiveScene().Name(), "Level");
    EXPECT_NE(std::find(trace.begin(), trace.end(), "keep:loaded Level"), trace.end());
}

TEST_F(EngineTest, ApplicationEventsAndMessages) {
    auto traceOwner = std::make_shared<Trace>();
    Trace& trace = *traceOwner;
    AddProbe(GameObject::Create("Receiver"), traceOwner);
    Step();
    trace.clear();
    Engine().SetApplicationFocus(false);
    Engine().SetApplicationPause(true);
    // The join makes sure both calls are queued before the trace is checked, so their absence
    // shows that they were deferred and not merely late.
    std::thread([this] {
        Engine().SendMessage("Receiver", "OnLogin", "{\"code\":0}");
        Engine().SetApplicationPause(false);  // from another thread: queued to the next frame
    }).join();
    Engine().SendMessage("Nobody", "Ping", "");
    // Focus and pause changes made on the test's own thread reach the component at once.
    EXPECT_EQ(trace, (Trace{"p:unfocus", "p:pause"}));
    Step();
    // Queued calls run in the order they were made, ahead of the frame's updates: they directly
    // follow the two entries already in the trace.
    EXPECT_EQ(trace[2], "p:OnLogin({\"code\":0})");
    EXPECT_EQ(trace[3], "p:resume");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SendMessage Ping has no receiver on \"Nobody\""));
    trace.clear();
    Engine().Quit(3);
    Step();
    // OnApplicationQuit comes after everything else the probe records in that frame.
    EXPECT_EQ(trace.back(), "p:quit");
    EXPECT_EQ(Engine().ExitCode(), 3);
}

TEST_F(EngineTest, TimeScaleFixedStepsAndFrameCount) {
    Engine().SetTimeScale(0.5f);
    Engine().SetFixedDeltaTime(0.1f);
    int fixed = 0;
    struct Counter : Component {
        int* n;
        explicit Counter(int* c) : n(c) {}
        void FixedUpdate() override { ++*n; }
    };
    GameObject::Create("c")->AddComponent<Counter>(&fixed);
    // Each frame adds 0.1 s real and 0.05 s scaled time, so a fixed step of 0.1 comes due about
    // every second frame.
    StepFrames(10, 0.1);  // 1 s real, 0.5 s scaled
    const FrameTime& t = Engine().GetTime();
    EXPECT_EQ(t.frameCount, 10);
    EXPECT_NEAR(t.realtimeSinceStartup, 1.0, 1e-9);
    EXPECT_NEAR(t.time, 0.5, 1e-6);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.1f);
    EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
    // 0.5 / 0.1 gives five steps, but the rounding of the summed times may leave the last one just
    // short of due.
    EXPECT_GE(fixed, 4);
    EXPECT_LE(fixed, 5);
}

TEST_F(EngineTest, FindByTypeAndRegistry) {
    auto* go = GameObject::Create("x");
    auto traceOwner = std::make_shared<Trace>();
    Probe* p = AddProbe(go, traceOwner);
    // A search by base type finds an object of a derived type.
    EXPECT_EQ(Engine().FindObjectOfType<Probe>(), p);
    // The name is that of the actual class, without namespace or enclosing function.
    EXPECT_EQ(p->TypeName(), "Tracing");
    ComponentRegistry::Instance().Register<Probe>(
        "Probe", [](Component& c, const nlohmann::json& f, const ReferenceResolver&, std::string&) {
            // A missing "tag" field reads as empty text and is not an error.
            static_cast<Probe&>(c).tag = f.value("tag", "");
            return true;
        });
    const auto* entry = ComponentRegistry::Instance().Find("Probe");
    ASSERT_NE(entry, nullptr);
    // Creates the component through the registered name alone, then fills it from JSON; the caller
    // needs no knowledge of the type until the cast.
    Component* made = entry->create(*GameObject::Create("y"));
    std::string error;
    EXPECT_TRUE(entry->readFields(*made, {{"tag", "from-template"}}, {}, error));
    EXPECT_EQ(static_cast<Probe*>(made)->tag, "from-template");
    EXPECT_EQ(ComponentRegistry::Instance().Find("Nope"), nullptr);
}

}  // namespace
}  // namespace dh::engine
