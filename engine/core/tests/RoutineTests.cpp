/*
 * Checks how routines are started, suspended, resumed and stopped. StartCoroutine runs a routine
 * up to its first wait at once; after that Step advances frames and resumes those whose wait is
 * over. Small routines write to counters, flags or traces that belong to the test, and the test
 * compares these after each Step. Several tests also check the handle and the count of live
 * routines, to show that an ended routine leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::engine {
namespace {

class Holder : public Component {};

using RoutineTest = test::EngineFixture;

// Counts before it waits, so the counter is 1 as soon as the routine is started.
Routine CountFrames(int& counter, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++counter;
        co_await Wait::NextFrame();
    }
}

// Three counts need the start and two Steps. The third Step resumes the routine a last time to
// leave its loop, and that ends it.
TEST_F(RoutineTest, FirstStepRunsAtOnceThenOncePerFrame) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    int counter = 0;
    auto h = c->StartCoroutine(CountFrames(counter, 3));
    EXPECT_EQ(counter, 1);
    Step();
    EXPECT_EQ(counter, 2);
    Step();
    Step();
    EXPECT_EQ(counter, 3);
    EXPECT_FALSE(h.IsRunning());
}

Routine WaitSeconds(bool& done, float s, bool real) {
    co_await (real ? Wait::SecondsRealtime(s) : Wait::Seconds(s));
    done = true;
}

TEST_F(RoutineTest, ScaledAndRealSecondsFollowTimeScale) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    bool scaled = false, real = false;
    c->StartCoroutine(WaitSeconds(scaled, 1.0f, false));
    c->StartCoroutine(WaitSeconds(real, 1.0f, true));
    // Set after both waits began: a change of time scale affects scaled waits already under way.
    Engine().SetTimeScale(0.5f);
    // Steps of 0.25, halved or not, add up exactly in binary, so both waits come due exactly at
    // 1.0 with no rounding margin.
    StepFrames(4, 0.25);  // 1 s real, 0.5 s scaled
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);
    StepFrames(4, 0.25);
    EXPECT_TRUE(scaled);
}

Routine SleepThenLog(std::vector<int>& log, int id, float seconds) {
    co_await Wait::Seconds(seconds);
    log.push_back(id);
}

// Has no end of its own; it runs until its owner is destroyed or it is stopped.
Routine LogEachFrame(std::vector<int>& log, int id) {
    for (;;) {
        co_await Wait::NextFrame();
        log.push_back(id);
    }
}

// Routines 1 and 4 sleep while 2 runs every frame, yet on waking they take their places by start
// order: 1, 2, 4 and not 2, 1, 4.
TEST_F(RoutineTest, SleepersResumeInStartOrderOnTheFrameTheirTimeComes) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    std::vector<int> resumed;
    c->StartCoroutine(SleepThenLog(resumed, 1, 0.05f));
    c->StartCoroutine(LogEachFrame(resumed, 2));
    // Even a wait of zero seconds suspends until the next frame; nothing is logged at the start.
    c->StartCoroutine(SleepThenLog(resumed, 3, 0.0f));
    c->StartCoroutine(SleepThenLog(resumed, 4, 0.05f));
    Step(0.02);  // time 0.02: only the zero wait is due
    EXPECT_EQ(resumed, (std::vector<int>{2, 3}));
    resumed.clear();
    Step(0.02);  // 0.04
    EXPECT_EQ(resumed, (std::vector<int>{2}));
    resumed.clear();
    Step(0.02);  // 0.06
    EXPECT_EQ(resumed, (std::vector<int>{1, 2, 4}));
}

// As a local of a routine it shows when the routine's frame is destroyed. The referenced bool must
// outlive that frame.
struct Flag {
    bool& set;
    ~Flag() { set = true; }
};

Routine SleepHolding(bool& released, bool& resumed) {
    Flag flag{released};
    co_await Wait::Seconds(10);
    resumed = true;
}

// The frame is freed inside StopCoroutine, without waiting for a Step. The 30 seconds that follow
// go well past the 10 second sleep, so a forgotten timer would show.
TEST_F(RoutineTest, StoppingASleeperEndsItAtOnceAndItNeverWakes) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    bool released = false, resumed = false;
    auto h = c->StartCoroutine(SleepHolding(released, resumed));
    Step(1);
    c->StopCoroutine(h);
    EXPECT_TRUE(released);
    EXPECT_FALSE(h.IsRunning());
    StepFrames(30, 1);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(Engine().Routines().Count(), 0u);
}

TEST_F(RoutineTest, StoppedWhenOwnerIsDestroyed) {
    auto* go = GameObject::Create("a");
    auto* c = go->AddComponent<Holder>();
    int counter = 0;
    auto h = c->StartCoroutine(CountFrames(counter, 100));
    Step();
    GameObject::Destroy(go);
    Step();  // destruction completes at the end of this frame
    // Read after the Step, so the test leaves open whether the routine still runs in the frame
    // that destroys its owner.
    int seen = counter;
    StepFrames(3);
    EXPECT_EQ(counter, seen);
    EXPECT_FALSE(h.IsRunning());
}

// Whatever owns a routine, its death ends the routine at once, asleep or not, and frees its
// frame; the other routines keep running.
TEST_F(RoutineTest, AnOwnersDeathEndsItsRoutinesAtOnceAsleepOrAwake) {
    struct Case {
        const char* name;
        bool ownerIsGameObject;
        bool sleeping;
    };
    for (const Case& k :
         {Case{"component, every frame", false, false}, Case{"component, asleep", false, true},
          Case{"game object, every frame", true, false}, Case{"game object, asleep", true, true}}) {
        SCOPED_TRACE(k.name);
        auto* go = GameObject::Create("owner");
        auto* c = go->AddComponent<Holder>();
        // The cast gives both branches the common type const Object*.
        const Object* owner = k.ownerIsGameObject ? static_cast<const Object*>(go) : c;
        bool released = false, resumed = false;
        int frames = 0;
        // Started on the routine system directly, since here the owner may be a game object as
        // well as a component.
        RoutineHandle doomed =
            k.sleeping ? Engine().Routines().Start(SleepHolding(released, resumed), owner)
                       : Engine().Routines().Start(CountFrames(frames, 100), owner);
        int otherFrames = 0;
        auto* survivor = GameObject::Create("survivor")->AddComponent<Holder>();
        RoutineHandle other = survivor->StartCoroutine(CountFrames(otherFrames, 100));
        Step();
        GameObject::Destroy(go);
        Step();  // destruction completes at the end of this frame
        EXPECT_FALSE(doomed.IsRunning());
        // Just the sleeping routine holds a Flag; for the counting one `released` stays false.
        EXPECT_EQ(released, k.sleeping);
        const int seen = frames;
        // 60 seconds, beyond the 10 second sleep.
        StepFrames(3, 20);
        EXPECT_EQ(frames, seen);
        EXPECT_FALSE(resumed);
        EXPECT_TRUE(other.IsRunning());
        // The one left is the survivor's. It is destroyed below so that the next case starts from
        // a count of zero.
        EXPECT_EQ(Engine().Routines().Count(), 1u);
        GameObject::Destroy(&survivor->GetGameObject());
        Step();
        EXPECT_EQ(Engine().Routines().Count(), 0u);
    }
}

Routine Child(std::vector<std::string>& trace) {
    trace.push_back("child-start");
    co_await Wait::NextFrame();
    trace.push_back("child-end");
}

Routine Parent(std::vector<std::string>& trace) {
    trace.push_back("parent-start");
    co_await Child(trace);
    trace.push_back("parent-end");
}

// The child starts within the parent's first step, and the parent goes on in the same step in
// which the child ends: awaiting costs no extra frame.
TEST_F(RoutineTest, AwaitingARoutineRunsItInline) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    std::vector<std::string> trace;
    c->StartCoroutine(Parent(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "child-start"}));
    Step();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
}

Routine AwaitOp(AsyncOperationPtr op, bool& done) {
    co_await op;
    done = true;
}

// Both the predicate and the routine refer to the caller's flag, so it must outlive the wait.
Routine AwaitPredicate(const bool& flag, bool& done) {
    co_await Wait::Until([&flag] { return flag; });
    done = true;
}

TEST_F(RoutineTest, OperationAndPredicateWaits) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    auto op = std::make_shared<ManualOperation>();
    bool opDone = false, flag = false, predDone = false;
    c->StartCoroutine(AwaitOp(op, opDone));
    c->StartCoroutine(AwaitPredicate(flag, predDone));
    // Several frames pass first, to show that neither wait ends merely because time goes by.
    StepFrames(3);
    EXPECT_FALSE(opDone);
    EXPECT_FALSE(predDone);
    op->Finish();
    flag = true;
    Step();
    EXPECT_TRUE(opDone);
    EXPECT_TRUE(predDone);
}

class Recorder : public Component {
  public:
    // Must be set before the first Step: the hooks use it without a null check.
    std::vector<std::string>* trace = nullptr;
    void Update() override { trace->push_back("update"); }
    void LateUpdate() override { trace->push_back("late"); }
};

Routine EndOfFrameRoutine(std::vector<std::string>& trace) {
    co_await Wait::EndOfFrame();
    trace.push_back("end-of-frame");
    co_await Wait::NextFrame();
    trace.push_back("routine");
}

// Places routines within a frame: a NextFrame wait resumes between Update and LateUpdate, an
// EndOfFrame wait after LateUpdate. The routine wakes at the end of the first frame and continues
// in the middle of the second.
TEST_F(RoutineTest, EndOfFrameRunsAfterLateUpdate) {
    std::vector<std::string> trace;
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    r->trace = &trace;
    r->StartCoroutine(EndOfFrameRoutine(trace));
    Step();
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "late", "end-of-frame", "update",
                                               "routine", "late"}));
}

Routine Throws() {
    co_await Wait::NextFrame();
    throw std::runtime_error("boom");
}

// The exception does not escape from Step; it ends this routine and goes to the log.
TEST_F(RoutineTest, ExceptionIsLoggedAndEndsTheRoutine) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    auto h = c->StartCoroutine(Throws());
    Step();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "routine stopped by an exception: boom"));
}

Routine YieldValues() {
    co_yield 1;
    // A std::string and not a literal, because any_cast below needs the exact type that was
    // stored.
    co_yield std::string("last");
}

TEST_F(RoutineTest, LastYieldedValueIsKept) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    auto h = c->StartCoroutine(YieldValues());
    StepFrames(3);
    EXPECT_FALSE(h.IsRunning());
    // The value stays readable through the handle after the routine has ended.
    EXPECT_EQ(std::any_cast<std::string>(h.LastYielded()), "last");
}

}  // namespace
}  // namespace dh::engine

namespace dh::engine {
namespace {

Routine Sleeper(int frames) {
    for (int i = 0; i < frames; ++i) co_await Wait::NextFrame();
}

Routine WaitsForHandle(RoutineHandle other, bool& done) {
    co_await other;
    done = true;
}

// The sleeper ends in the third Step. The fourth allows for a waiter that notices it one frame
// later.
TEST_F(RoutineTest, WaitingForAnotherRunningRoutine) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    auto sleeper = c->StartCoroutine(Sleeper(3));
    bool done = false;
    c->StartCoroutine(WaitsForHandle(sleeper, done));
    StepFrames(2);
    EXPECT_FALSE(done);
    StepFrames(2);
    EXPECT_TRUE(done);
}

// Takes a pointer to the handle because the first step runs inside StartCoroutine, before the
// caller has a handle to store. It is read in the second step, when it has been assigned.
Routine StopsItself(Component* owner, RoutineHandle* self, int& steps, bool& framesLocalsGone,
                    bool& goneDuringItsStep) {
    Flag locals{framesLocalsGone};
    ++steps;
    co_await Wait::NextFrame();
    ++steps;
    owner->StopCoroutine(*self);  // takes effect when this step suspends
    owner->StopAllCoroutines();
    // Copies the flag after both stop calls: true here would mean that the frame was destroyed
    // while its code was still running.
    goneDuringItsStep = framesLocalsGone;
    co_await Wait::NextFrame();
    ++steps;
}

TEST_F(RoutineTest, RoutineCanStopItselfAndItsOwnerMidStep) {
    auto* c = GameObject::Create("a")->AddComponent<Holder>();
    RoutineHandle self;
    int steps = 0;
    bool localsGone = false, goneDuringItsStep = false;
    self = c->StartCoroutine(StopsItself(c, &self, steps, localsGone, goneDuringItsStep));
    StepFrames(3);
    // The start and the first Step each count one; the third count lies behind a wait from which
    // the routine does not return.
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(goneDuringItsStep);  // its frame outlived the step that stopped it
    EXPECT_TRUE(localsGone);
    EXPECT_FALSE(self.IsRunning());
    EXPECT_EQ(Engine().Routines().Count(), 0u);
}

TEST_F(RoutineTest, InvalidOrDestroyedOwnerStartsNothing) {
    auto* go = GameObject::Create("a");
    auto* c = go->AddComponent<Holder>();
    EXPECT_FALSE(c->StartCoroutine(Routine{}));
    GameObject::Destroy(go);
    int counter = 0;
    // No Step has run, so the component still exists, but its pending destruction is enough to
    // refuse. The routine's first step does not run either, and the counter stays 0.
    EXPECT_FALSE(c->StartCoroutine(CountFrames(counter, 2)));  // destruction already requested
    EXPECT_EQ(counter, 0);
}

}  // namespace
}  // namespace dh::engine
