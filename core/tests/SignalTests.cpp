/*
 * Checks which handlers a signal dispatch reaches, in what order, and what adding or removing a
 * handler does to the running dispatch and to later ones. Handlers mostly report by appending to
 * the shared g_trace, so the expected vectors prove order as well as count. The fixture empties
 * that trace before each test, so no test depends on an earlier one. The later tests cover the
 * shared factory instance, the untyped ISignal route and list changes from several threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/ApplicationPauseSignal.h"
#include "core/Signal.h"

namespace dh {
namespace {

struct IntSignal : Signal<int> {};
struct PairSignal : Signal<std::string, int> {};
struct FourSignal : Signal<int, int, int, int> {};

std::vector<std::string> g_trace;
void FreeA(int v) {
    g_trace.push_back("A" + std::to_string(v));
}
void FreeB(int v) {
    g_trace.push_back("B" + std::to_string(v));
}

class SignalTest : public ::testing::Test {
  protected:
    void SetUp() override { g_trace.clear(); }
};

TEST_F(SignalTest, EmptySignalDispatchesNothing) {
    IntSignal s;
    s.Dispatch(1);
    Signal<> none;
    none.Dispatch();
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(SignalTest, DuplicatesRunTwiceAndRemoveTakesOneCopy) {
    IntSignal s;
    s.AddListener(FreeA);
    s.AddListener(FreeA);
    s.Dispatch(1);
    s.RemoveListener(FreeA);
    s.Dispatch(2);
    s.RemoveListener(FreeB);  // absent: nothing happens
    // The two copies both run for 1; one removal leaves a single copy for 2.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"A1", "A1", "A2"}));
}

struct Listener {
    std::vector<int> seen;
    void OnValue(int v) { seen.push_back(v); }
};

TEST_F(SignalTest, RemovalWorksForMembersAndKeptLambdas) {
    IntSignal s;
    Listener a, b;
    int lambdaCalls = 0;
    // Kept in a variable because RemoveListener needs the same handler again; a lambda written
    // anew would have a different closure type.
    Handler<int> kept = [&lambdaCalls](int) { ++lambdaCalls; };
    s.AddListener({&a, &Listener::OnValue});
    s.AddListener({&b, &Listener::OnValue});
    s.AddListener(kept);
    s.Dispatch(1);
    s.RemoveListener({&a, &Listener::OnValue});
    s.RemoveListener(kept);
    s.Dispatch(2);
    EXPECT_EQ(a.seen, std::vector<int>{1});
    EXPECT_EQ(b.seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(lambdaCalls, 1);
}

TEST_F(SignalTest, SecondOnceListenerReplacesTheFirstAndRunsOnce) {
    IntSignal s;
    s.AddOnceListener(FreeA);
    s.AddOnceListener(FreeB);
    s.Dispatch(1);
    s.Dispatch(2);
    // FreeB took over the single once slot, and the slot was used up by the dispatch of 1, so
    // neither handler runs for 2.
    EXPECT_EQ(g_trace, std::vector<std::string>{"B1"});
}

TEST_F(SignalTest, RemoveAllKeepsThePendingOnceListener) {
    IntSignal s;
    s.AddListener(FreeA);
    s.AddOnceListener(FreeB);
    s.RemoveAllListener();
    s.Dispatch(3);
    EXPECT_EQ(g_trace, std::vector<std::string>{"B3"});
}

TEST_F(SignalTest, DispatchWorksOnTheListAsItWasWhenTheStepBegan) {
    IntSignal s;
    Handler<int> late = [](int v) { g_trace.push_back("late" + std::to_string(v)); };
    // The once slot is read after the listeners have run, so a once handler added here still runs
    // in the same dispatch, while "late" misses the list already being walked.
    s.AddListener([&](int v) {
        g_trace.push_back("first" + std::to_string(v));
        s.AddListener(late);  // next dispatch
        s.AddOnceListener(
            [](int w) { g_trace.push_back("once" + std::to_string(w)); });  // this one
    });
    s.Dispatch(1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"first1", "once1"}));
}

TEST_F(SignalTest, OnceListenerAddedDuringTheOnceStepIsLost) {
    IntSignal s;
    s.AddOnceListener([&](int) { s.AddOnceListener(FreeA); });
    s.Dispatch(1);
    s.Dispatch(2);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(SignalTest, ThrowingHandlerStopsDispatchAndKeepsOnceListener) {
    IntSignal s;
    s.AddListener([](int) { throw std::runtime_error("x"); });
    s.AddListener(FreeA);
    s.AddOnceListener(FreeB);
    EXPECT_THROW(s.Dispatch(1), std::runtime_error);
    EXPECT_TRUE(g_trace.empty());
    // Drops the throwing handler and FreeA, so the second dispatch gets as far as the once step
    // that the exception had skipped.
    s.RemoveAllListener();
    s.Dispatch(2);
    EXPECT_EQ(g_trace, std::vector<std::string>{"B2"});
}

TEST_F(SignalTest, FactoryReturnsOneInstancePerClass) {
    auto& a = SignalFactory::Create<ApplicationPauseSignal>();
    auto& b = SignalFactory::Create<ApplicationPauseSignal>();
    EXPECT_EQ(&a, &b);
    std::vector<bool> seen;
    Handler<bool> h = [&](bool v) { seen.push_back(v); };
    a.AddListener(h);
    b.Dispatch(true);
    // The instance outlives this test and h refers to the local vector, so a handler left behind
    // would dangle.
    a.RemoveListener(h);
    EXPECT_EQ(seen, std::vector<bool>{true});
}

TEST_F(SignalTest, TypesAndUntypedPath) {
    PairSignal p;
    EXPECT_EQ(p.GetTypes(), (std::vector<std::type_index>{typeid(std::string), typeid(int)}));
    EXPECT_TRUE(Signal<>().GetTypes().empty());
    FourSignal f;
    int sum = 0;
    f.AddListener([&](int a, int b, int c, int d) { sum = a + b + c + d; });
    f.Dispatch(1, 2, 3, 4);
    EXPECT_EQ(sum, 10);

    ISignal& untyped = p;
    int calls = 0, onceCalls = 0;
    UntypedHandler u = [&](BaseSignal&, const std::vector<std::any>& args) {
        // Counts arguments, not calls: {1, 2} adds 2 and {} adds 0. Had u been stored twice, the
        // total would be 4.
        calls += static_cast<int>(args.size());
    };
    untyped.AddListener(u);
    untyped.AddListener(u);  // equal handler: added once
    untyped.AddOnceListener([&](BaseSignal&, const std::vector<std::any>&) { ++onceCalls; });
    p.Dispatch("typed", 1);  // typed dispatch does not reach untyped handlers
    untyped.Dispatch({std::any(1), std::any(2)});
    untyped.Dispatch({});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(onceCalls, 1);
}

TEST_F(SignalTest, ConcurrentAddAndRemoveLoseNothing) {
    IntSignal s;
    constexpr int kThreads = 4, kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) s.AddListener(FreeA);
            // Each thread removes only after its own 200 adds, so there is a copy to take in
            // whatever order the threads run: 4 * (200 - 100) = 400 remain.
            for (int i = 0; i < kPerThread / 2; ++i) s.RemoveListener(FreeA);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(s.Listener.Snapshot()->size(), static_cast<size_t>(kThreads * kPerThread / 2));
}

}  // namespace
}  // namespace dh
