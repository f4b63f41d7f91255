// The rules' strength regeneration on given times: one point per ten minutes below the
// maximum, the remainder kept, and nothing for an unchecked record or a clock gone back.
#include <gtest/gtest.h>

#include "devserver/cardmode/CardRun.h"

namespace dh::devserver::test {
namespace {

TEST(CardRunTest, StrengthComesBackOnePointPerTenMinutesUpToTheMaximum) {
    // The times below are built from kStep, but the strengths are plain numbers. The capped row
    // adds 3 to 2 and expects kMax, so the table holds only while the maximum is 5.
    constexpr int64_t kStep = CardRules::kStrengthSeconds;
    constexpr int32_t kMax = CardRules::kMaxStrength;
    struct Case {
        const char* name;
        int32_t strength;
        int64_t last, now;
        int32_t added, strengthAfter;
        int64_t lastAfter;
    };
    // Below the maximum the clock moves by whole steps: after one and a half steps it stands at
    // 1000 + kStep, so the half step counts towards the next point. Once full it jumps to now, so
    // time spent at the maximum earns nothing later.
    const Case cases[] = {
        {"full: the clock moves along", kMax, 1000, 9000, 0, kMax, 9000},
        {"not yet a point", 2, 1000, 1000 + kStep - 1, 0, 2, 1000},
        {"one point", 2, 1000, 1000 + kStep, 1, 3, 1000 + kStep},
        {"the remainder is kept", 2, 1000, 1000 + kStep + kStep / 2, 1, 3, 1000 + kStep},
        {"two points", 2, 1000, 1000 + 2 * kStep, 2, 4, 1000 + 2 * kStep},
        {"capped: the clock restarts", 2, 1000, 1000 + 10 * kStep, 3, kMax, 1000 + 10 * kStep},
        {"never checked: counting starts", 2, 0, 5000, 0, 2, 5000},
        {"the clock went back", 2, 5000, 4000, 0, 2, 5000},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the EXPECT checks let the loop go on.
        SCOPED_TRACE(c.name);
        CardAccount account;
        account.strength = c.strength;
        account.lastAddStrengthTime = c.last;
        EXPECT_EQ(account.RegenerateStrength(c.now), c.added);
        EXPECT_EQ(account.strength, c.strengthAfter);
        EXPECT_EQ(account.lastAddStrengthTime, c.lastAfter);
    }
}

TEST(CardRunTest, TheRegenerationClockIsStored) {
    CardAccount account;
    account.strength = 3;
    account.lastAddStrengthTime = 1'800'000'123;
    // A fresh account, so the expected values must come through the JSON.
    CardAccount read;
    ASSERT_TRUE(read.FromJson(account.ToJson()));
    EXPECT_EQ(read.lastAddStrengthTime, 1'800'000'123);
    EXPECT_EQ(read.strength, 3);
}

}  // namespace
}  // namespace dh::devserver::test
