/*
 * Checks three ways of running code later, driven by stepping the test engine rather than by real
 * waiting. TaskManager counts delays down when Update is called after a frame, TimeMgr fires
 * timers by server seconds as the engine steps, and CoroutineManager resumes routines and hands
 * results to callbacks. Tests queue the work, move time on, then compare the counters or traces
 * that the callbacks captured by reference. TimeMgr's clock, countdown and date conversions are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/CoroutineManager.h"
#include "core/TaskManager.h"
#include "core/TimeMgr.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

using engine::LogLevel;

class TaskManagerTest : public test::EngineFixture {
  protected:
    // One frame, then one tick, as the boot component does.
    void Tick(double dt) {
        Step(dt);
        TaskManager::Instance().Update();
    }
};

TEST_F(TaskManagerTest, TaskRunsOnceWhenItsDelayIsReached) {
    int runs = 0;
    TaskManager::Instance().AddTask(0.5f, [&] { ++runs; });
    // Three ticks give 0.375 s and the fourth exactly 0.5 s; 0.125 is exact in binary, so rounding
    // cannot shift the tick.
    for (int i = 0; i < 3; ++i) Tick(0.125);
    EXPECT_EQ(runs, 0);
    Tick(0.125);  // 0.5 s accumulated
    EXPECT_EQ(runs, 1);
    Tick(0.125);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(TaskManager::Instance().Tasks().empty());
}

TEST_F(TaskManagerTest, NullActionAddsNothingAndRemoveIgnoresNull) {
    EXPECT_EQ(TaskManager::Instance().AddTask(1.0f, nullptr), nullptr);
    TaskManager::Instance().Remove(nullptr);
    EXPECT_TRUE(TaskManager::Instance().Tasks().empty());
}

TEST_F(TaskManagerTest, TaskAddedByATaskCountsDownFromTheNextTick) {
    std::vector<std::string> trace;
    TaskManager::Instance().AddTask(0.1f, [&] {
        trace.push_back("first");
        // Even with a zero delay the new task waits for the next Update instead of joining the one
        // in progress.
        TaskManager::Instance().AddTask(0.0f, [&] { trace.push_back("second"); });
    });
    Tick(0.125);
    EXPECT_EQ(trace, std::vector<std::string>{"first"});
    Tick(0.125);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TaskManagerTest, ThrowingTaskStopsTheTickAndLaterDueTasksRunNextTick) {
    std::vector<std::string> trace;
    TaskManager::Instance().AddTask(0.1f, [] { throw std::runtime_error("bad task"); });
    TaskManager::Instance().AddTask(0.1f, [&] { trace.push_back("after"); });
    Tick(0.125);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "TaskManager task failed: bad task"));
    // 0.001 s is far less than the 0.1 s delay, so the task can run here only because the time of
    // the failed tick was counted for it.
    Tick(0.001);
    EXPECT_EQ(trace, std::vector<std::string>{"after"});
}

class TimeMgrTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        // A POSIX zone string counts offsets westward, hence the minus sign for a zone east of
        // UTC. tzset makes the C library pick up the change.
        setenv("TZ", "CST-8", 1);  // UTC+8 without needing zone files
        tzset();
        Engine().SetWallClockBase(1700000000.0);
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

TEST_F(TimeMgrTest, ServerClockOffset) {
    TimeMgr& t = TimeMgr::Instance();
    EXPECT_EQ(&t, &TimeMgr::Instance());
    const int64_t before = t.Now();  // no server time yet: the device clock
    // The given time is a starting point, not a frozen value: Now goes on to before + 1002 once
    // two seconds have been stepped.
    t.InitTime(before + 1000);
    EXPECT_EQ(t.Now(), before + 1000);
    StepSeconds(2.0, 0.25);
    EXPECT_EQ(t.Now(), before + 1002);
    t.InitTime(0);  // 0 means "use the device clock"
    EXPECT_EQ(t.Now(), t.LocalTime);
}

TEST_F(TimeMgrTest, DueTimerFiresInsideAddTimerAndIsRemovedNextPass) {
    TimeMgr& t = TimeMgr::Instance();
    int fired = 0;
    auto timer = t.AddTimer(false, 0, [&] { ++fired; });
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(timer->IsEnd());
    EXPECT_EQ(timer->GetID(), 1);
    // An ended timer stays in timerPool until a later pass, so time has to move before the pool is
    // empty.
    StepSeconds(0.25, 0.05);
    EXPECT_TRUE(t.timerPool.empty());
    EXPECT_EQ(fired, 1);
}

TEST_F(TimeMgrTest, LoopingTimerFiresEveryStepAtMostATenthLate) {
    TimeMgr& t = TimeMgr::Instance();
    std::vector<double> firings;
    t.AddTimer(true, 5, [&] { firings.push_back(Engine().GetTime().realtimeSinceStartup); });
    // The timer is due at 5, 10 and 15 s, so 16 s gives three firings.
    StepSeconds(16.0, 0.02);
    ASSERT_EQ(firings.size(), 3u);
    for (size_t i = 0; i < firings.size(); ++i) {
        EXPECT_GE(firings[i], 5.0 * (i + 1) - 1.0);  // server seconds are whole seconds
        EXPECT_LE(firings[i], 5.0 * (i + 1) + 0.1 + 1e-6);
    }
}

TEST_F(TimeMgrTest, StoppedTimerIsRemovedAndDoesNotFire) {
    TimeMgr& t = TimeMgr::Instance();
    int fired = 0;
    auto timer = t.AddTimer(true, 1, [&] { ++fired; });
    timer->Stop();
    StepSeconds(3.0, 0.05);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(t.timerPool.empty());
}

TEST_F(TimeMgrTest, CountDownTexts) {
    TimeMgr& t = TimeMgr::Instance();
    const int64_t now = t.Now();
    // Hours are rounded down, except that a rest above zero but below one hour shows as 1: 86401 s
    // is one day and one hour, yet 7205 s is two hours, not three. With no rest the hour is 0, and
    // a time already reached gives an empty text.
    struct Case {
        int64_t remaining;
        const char* text;
    } cases[] = {
        {86400 + 3600 + 1, "1天1小时"},
        {86400 + 1, "1天1小时"},
        {86400, "1天0小时"},
        {3599, "0天1小时"},
        {2 * 3600 + 5, "0天2小时"},
        {0, ""},
        {-10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeMgr::GetCountDownStr(now + c.remaining), c.text) << c.remaining;

    // Starting both at 7 shows that a failed call writes zeros instead of leaving the outputs
    // alone.
    int32_t day = 7, hour = 7;
    EXPECT_FALSE(t.TryGetCountDown(now - 1, day, hour));
    EXPECT_EQ(day, 0);
    EXPECT_EQ(hour, 0);
    EXPECT_TRUE(t.TryGetCountDown(now + 2 * 86400 + 3 * 3600 + 5, day, hour));
    EXPECT_EQ(day, 2);
    EXPECT_EQ(hour, 3);
    EXPECT_EQ(t.GetCountDown(now - 5), 0);
    EXPECT_EQ(t.GetCountDown(now + 5), 5);
}

TEST_F(TimeMgrTest, DateConversions) {
    EXPECT_EQ(TimeMgr::TicketToDateTime(0).ToString(true), "1970-01-01 08:00:00");
    EXPECT_EQ(TimeMgr::ToDateTime(0).ToString(true), "1970-01-01 00:00:00");
    EXPECT_EQ(TimeMgr::ToString(0, true), "1970-01-01 08:00:00");  // zone of the device: UTC+8
    EXPECT_EQ(TimeMgr::ToString(0, false), "1970-01-01");
    EXPECT_EQ(TimeMgr::ToSecond("2024/9/3/15/55", '/'), 1725350100);  // 15:55 at UTC+8
    EXPECT_EQ(TimeMgr::ToSecond("2024-9-3", '-'), 0);                 // fewer than five parts
    EXPECT_EQ(TimeMgr::ToSecond("2024-x-3-1-1", '-'), 0);             // month 0: not a date
    EXPECT_TRUE(log.CountPrefix(LogLevel::Error, "TimeMgr.ToSecond") == 1);
    auto parsed = TimeMgr::FromString("2024-09-03 15:55:43");
    ASSERT_TRUE(parsed);
    // ToSecond takes the clock reading of a date as UTC, while DateTimeToTicket takes it as device
    // time and so comes out 8 hours, or 28800 s, lower.
    EXPECT_EQ(TimeMgr::ToSecond(*parsed), 1725378943);
    EXPECT_EQ(TimeMgr::DateTimeToTicket(*parsed), 1725378943 - 8 * 3600);
    EXPECT_FALSE(TimeMgr::FromString("not a date"));
}

class CoroutineManagerTest : public test::EngineFixture {};

TEST_F(CoroutineManagerTest, WaitCallsBackAfterTheDelayWithTheCachedWait) {
    int plain = 0;
    std::any received;
    CoroutineManager::StartCoroutineWait(0.5f, [&] { ++plain; });
    CoroutineManager::StartCoroutineWait(0.5f, [&](std::any w) { received = w; });
    const size_t cached = CoroutineManager::CachedWaitCount();
    StepSeconds(0.25, 0.125);
    EXPECT_EQ(plain, 0);
    StepSeconds(0.5, 0.125);
    EXPECT_EQ(plain, 1);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(std::any_cast<engine::Wait>(received).SecondsToWait(), 0.5f);
    CoroutineManager::DelayCoroutine(0.5f);
    EXPECT_EQ(CoroutineManager::CachedWaitCount(), cached);  // one wait per distinct delay
}

// The routine's frame holds steps by reference, so the counter has to outlive the routine. It
// reaches 2 once the routine is resumed after its first yield.
engine::Routine Yields(int& steps) {
    ++steps;
    co_yield std::string("one");
    ++steps;
    co_yield std::string("two");
}

TEST_F(CoroutineManagerTest, WithBackGetsTheLastYieldAndStoppingTheWrapperKeepsTheInner) {
    int steps = 0;
    std::string last;
    CoroutineManager::StartCoroutineWithBack(
        Yields(steps), [&](std::any v) { last = std::any_cast<std::string>(v); });
    StepFrames(3);
    EXPECT_EQ(last, "two");

    int innerSteps = 0;
    bool called = false;
    auto wrapper =
        CoroutineManager::StartCoroutineWithBack(Yields(innerSteps), [&] { called = true; });
    // The callback belongs to the wrapper, so it is lost when the wrapper is stopped before any
    // frame is stepped.
    CoroutineManager::StopCoroutine(wrapper);
    StepFrames(3);
    EXPECT_EQ(innerSteps, 2);  // the inner routine ran to its end
    EXPECT_FALSE(called);
}

TEST_F(CoroutineManagerTest, NothingStartsOnceTheRunnerIsGone) {
    CoroutineManager::StartCoroutine(engine::EmptyRoutine());
    Engine().LoadSceneNow("Other");  // the runner's holder does not survive
    int steps = 0;
    // Calling Yields does not run its body; that needs a runner to resume it, so a refused start
    // leaves steps at 0.
    EXPECT_FALSE(CoroutineManager::StartCoroutine(Yields(steps)));
    EXPECT_EQ(steps, 0);
    CoroutineManager::StopAllCoroutine();  // does nothing, does not fail
}

}  // namespace
}  // namespace dh
