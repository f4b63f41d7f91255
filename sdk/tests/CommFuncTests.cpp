/*
 * Tests CommFunc's place in the scene, its time conversions and the user id it hands to the crash
 * reporter, and also the mini-game level settings. The tests run on the engine supplied by the
 * fixture, which also captures the log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/CrashReporter.h"
#include "engine/testsupport/EngineFixture.h"
#include "sdk/CommFunc.h"
#include "sdk/WXLevelSystem.h"

namespace dh::test {
namespace {

class CommFuncTest : public EngineFixture {};

TEST_F(CommFuncTest, LivesOnTheGameManagerObjectMadeWhenMissing) {
    // Must come before the first Instance() call, which creates the holder; otherwise there would
    // be nothing to show that it was missing.
    EXPECT_EQ(engine::GameObject::Find(CommFunc::HolderName), nullptr);
    CommFunc& first = CommFunc::Instance();
    engine::GameObject* holder = engine::GameObject::Find(CommFunc::HolderName);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(&first.GetGameObject(), holder);
    EXPECT_EQ(&CommFunc::Instance(), &first);
    // Two Instance() calls have been made by now, and the holder still carries a single component.
    EXPECT_EQ(holder->GetComponents<CommFunc>().size(), 1u);
}

TEST_F(CommFuncTest, JoinsAGameManagerThatAlreadyExists) {
    engine::GameObject* existing = engine::GameObject::Create(CommFunc::HolderName);
    EXPECT_EQ(&CommFunc::Instance().GetGameObject(), existing);
}

TEST_F(CommFuncTest, UnixSecondsAndLocalDateTimesConvertBothWays) {
    // Midnight of 1 January 1970 UTC, expressed in the machine's local time. Measuring from it
    // keeps the expectations below free of any particular time zone.
    const DateTime localEpoch = DateTime::FromEpochSeconds(0, DateTime::Kind::Utc).ToLocalTime();
    EXPECT_EQ(CommFunc::ConvertLongToDateTime(0), localEpoch);
    // Covers zero, less than a minute, a present-day size and a moment before the epoch: -3600 is
    // one hour earlier.
    for (int64_t seconds : {int64_t{0}, int64_t{59}, int64_t{1'700'000'000}, int64_t{-3600}}) {
        const DateTime local = CommFunc::ConvertLongToDateTime(seconds);
        EXPECT_EQ(local.GetKind(), DateTime::Kind::Local);
        EXPECT_EQ(local.EpochSeconds() - localEpoch.EpochSeconds(), static_cast<double>(seconds));
        EXPECT_EQ(CommFunc::ConvertDateTimeToLong(local), seconds);
    }
    // A fraction of a second is cut off, not rounded.
    EXPECT_EQ(CommFunc::ConvertDateTimeToLong(CommFunc::ConvertLongToDateTime(5).AddSeconds(0.9)),
              5);
}

TEST_F(CommFuncTest, TheCrashReportsCarryTheUserIdSetHere) {
    auto& reporter = engine::CrashReporter::Instance();
    std::string error;
    // The steps below write a report, so a failed installation stops the test here and prints the
    // reason.
    ASSERT_TRUE(reporter.Install(error)) << error;
    CommFunc::Instance().SetCrashReportUserId("730045219");
    EXPECT_EQ(reporter.UserId(), "730045219");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "SetCrashReportUserId success: 730045219"));

    // Reads the id back from the written file, so it is shown to reach the report itself and not
    // just the reporter's getter.
    const auto file = reporter.WriteReport(R"({"kind":"terminate"})");
    ASSERT_FALSE(file.empty());
    std::ifstream in(file);
    EXPECT_EQ(nlohmann::json::parse(in)["userId"], "730045219");

    // An empty id replaces the earlier one.
    CommFunc::Instance().SetCrashReportUserId("");
    EXPECT_EQ(reporter.UserId(), "");
}

TEST_F(CommFuncTest, TheMiniGameLevelIsThreeAtFiftyFrames) {
    // The level is 3 from the start, so it is changed first; without this the check would pass
    // even if Init did nothing.
    WXLevelSystem::curLevel = 0;
    WXLevelSystem::Instance().Init();
    EXPECT_EQ(WXLevelSystem::curLevel, 3);
    EXPECT_EQ(Engine().GetTime().targetFrameRate, 50);
}

}  // namespace
}  // namespace dh::test
