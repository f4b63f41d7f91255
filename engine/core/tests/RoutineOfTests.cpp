// Routines that hand back a value to the routine awaiting them.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Result.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::engine {
namespace {

class Holder : public Component {};

class RoutineOfTest : public test::EngineFixture {
  protected:
    Component* Owner() { return GameObject::Create("owner")->AddComponent<Holder>(); }
};

// Sets a flag when the routine frame holding it is destroyed.
struct FrameGuard {
    // Points to a flag in the test, which must outlive the routine frame.
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// With 0 frames it ends without suspending at all.
RoutineOf<int> AfterFrames(int frames, int value) {
    for (int i = 0; i < frames; ++i) co_await Wait::NextFrame();
    co_return value;
}

// Takes over the child and leaves `out` empty until a value arrives, so a child that fails can be
// told from one that returned. `out` must outlive the routine.
Routine Store(RoutineOf<int> child, std::optional<int>& out) {
    out = co_await std::move(child);
}

// Starting already runs up to the first wait, so two waits need two Steps. The second Step ends
// the child and resumes the parent without a further frame between them.
TEST_F(RoutineOfTest, ValueReachesTheAwaitingRoutineInTheFrameTheChildEnds) {
    std::optional<int> got;
    Owner()->StartCoroutine(Store(AfterFrames(2, 42), got));
    Step();
    EXPECT_FALSE(got);
    Step();
    EXPECT_EQ(got, 42);
}

TEST_F(RoutineOfTest, ChildThatEndsAtOnceHandsItsValueInTheFirstStep) {
    std::optional<int> got;
    auto handle = Owner()->StartCoroutine(Store(AfterFrames(0, 7), got));
    EXPECT_EQ(got, 7);
    EXPECT_FALSE(handle.IsRunning());
}

// The key is taken by value so that it lives in the routine's frame; a reference could dangle
// after the wait.
RoutineOf<Result<std::string>> Lookup(std::string key) {
    co_await Wait::NextFrame();
    if (key.empty()) co_return Failure{"no key given"};
    co_return "value of " + key;
}

Routine StoreLookup(std::string key, std::optional<Result<std::string>>& out) {
    out = co_await Lookup(key);
}

TEST_F(RoutineOfTest, ResultCarriesTheValueOrTheError) {
    // Two layers: an empty optional means the routine has not finished, a failed Result means it
    // finished with an error.
    std::optional<Result<std::string>> found, missing;
    Owner()->StartCoroutine(StoreLookup("a", found));
    Owner()->StartCoroutine(StoreLookup("", missing));
    Step();
    ASSERT_TRUE(found && missing);
    ASSERT_TRUE(found->Ok());
    EXPECT_EQ(found->Value(), "value of a");
    EXPECT_FALSE(missing->Ok());
    EXPECT_EQ(missing->Error(), "no key given");
}

// The await throws during the first step, inside StartCoroutine. The exception is caught and
// logged there, so the caller gets back a handle that is no longer running.
TEST_F(RoutineOfTest, AwaitingAnEmptyRoutineEndsTheAwaiterWithALoggedError) {
    std::optional<int> got;
    auto handle = Owner()->StartCoroutine(Store(RoutineOf<int>{}, got));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_FALSE(got);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "routine stopped by an exception: awaited a routine that has no value"));
}

RoutineOf<int> Guarded(bool& destroyed, bool& ended) {
    // Lives in the child's frame, so its destructor shows when that frame is freed, whether the
    // routine ended or was stopped.
    FrameGuard guard{&destroyed};
    for (int i = 0; i < 100; ++i) co_await Wait::NextFrame();
    ended = true;
    co_return 1;
}

Routine AwaitGuarded(bool& destroyed, bool& childEnded, bool& parentEnded) {
    co_await Guarded(destroyed, childEnded);
    parentEnded = true;
}

TEST_F(RoutineOfTest, DestroyingTheOwnerStopsTheChainAndFreesTheAwaitedFrame) {
    auto* go = GameObject::Create("owner");
    bool destroyed = false, childEnded = false, parentEnded = false;
    auto handle = go->AddComponent<Holder>()->StartCoroutine(
        AwaitGuarded(destroyed, childEnded, parentEnded));
    Step();
    EXPECT_FALSE(destroyed);
    GameObject::Destroy(go);
    StepFrames(2);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(handle.IsRunning());
    // More frames than the child's 100 waits: had the chain survived, both end flags would be set
    // by now.
    StepFrames(100);
    EXPECT_FALSE(childEnded);
    EXPECT_FALSE(parentEnded);
}

// Three levels, each waiting a frame, passing a move-only value up and changing it on the way.
RoutineOf<std::unique_ptr<int>> Leaf() {
    co_await Wait::NextFrame();
    co_return std::make_unique<int>(1);
}

// Resumes with 1 in the step that ends Leaf, waits one more frame, then passes on 1 + 10 = 11.
RoutineOf<Result<std::unique_ptr<int>>> Middle() {
    std::unique_ptr<int> v = co_await Leaf();
    co_await Wait::NextFrame();
    *v += 10;
    co_return std::move(v);
}

Routine Top(std::vector<std::string>& trace) {
    trace.push_back("top");
    Result<std::unique_ptr<int>> r = co_await Middle();
    trace.push_back("got " + std::to_string(*r.Value()));
    co_await Wait::NextFrame();
    trace.push_back("end");
}

// The first Step ends Leaf, and Middle goes on to its own wait. The second ends Middle and gives
// Top its value; the third ends Top.
TEST_F(RoutineOfTest, NestedChainsPassValuesUpEachLevel) {
    std::vector<std::string> trace;
    auto handle = Owner()->StartCoroutine(Top(trace));
    Step();
    EXPECT_EQ(trace, std::vector<std::string>{"top"});
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"top", "got 11"}));
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"top", "got 11", "end"}));
    EXPECT_FALSE(handle.IsRunning());
}

RoutineOf<int> ThrowsAfterAFrame() {
    co_await Wait::NextFrame();
    throw std::runtime_error("broken child");
}

// The child's exception comes out of the parent's co_await, so the assignment to `got` does not
// happen and the parent ends too.
TEST_F(RoutineOfTest, ExceptionInAnAwaitedRoutineEndsTheChainAndIsLogged) {
    std::optional<int> got;
    auto handle = Owner()->StartCoroutine(Store(ThrowsAfterAFrame(), got));
    StepFrames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_FALSE(got);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "routine stopped by an exception: broken child"));
}

}  // namespace
}  // namespace dh::engine
