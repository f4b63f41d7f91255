// Clip selection of a group and the priority filter, over the tables of the audio fixture.
#include <gtest/gtest.h>

#include <set>

#include "audio/AudioUtility.h"
#include "audio/tests/AudioFixture.h"
#include "config/SoundVocabulary.h"

namespace dh::test {
namespace {

// The manager is not started here; the tables set up by the fixture are enough for these lookups.
class AudioUtilityTest : public AudioFixture {
  protected:
    AudioUtility& utility = AudioUtility::Instance();
    // Dereferences the lookup directly, so group 108 has to stay in the group table.
    const SoundGroupData& Trio() { return *utility.GetGroupConfigData(108); }  // clips 9, 10, 11
};

TEST_F(AudioUtilityTest, ClipSelectionByHandleType) {
    const auto type = [](SoundEventHandleType t) { return static_cast<int32_t>(t); };
    EXPECT_EQ(utility.GetCurAudioClipIdList(type(SoundEventHandleType::PlayAll), "", Trio()),
              (std::vector<int32_t>{9, 10, 11}));
    EXPECT_EQ(utility.GetCurAudioClipIdList(type(SoundEventHandleType::Sequence), "", Trio()),
              (std::vector<int32_t>{9}));
    // A count that is not a number selects nothing, and neither does an unknown handle type below.
    EXPECT_TRUE(
        utility.GetCurAudioClipIdList(type(SoundEventHandleType::Random), "two", Trio()).empty());
    EXPECT_TRUE(utility.GetCurAudioClipIdList(7, "", Trio()).empty());
    // Repeated because the choice is random and one draw could pass by luck.
    for (int i = 0; i < 20; ++i) {
        const auto one =
            utility.GetCurAudioClipIdList(type(SoundEventHandleType::Random), "", Trio());
        ASSERT_EQ(one.size(), 1u);
        EXPECT_TRUE(one[0] >= 9 && one[0] <= 11);
        const auto two =
            utility.GetCurAudioClipIdList(type(SoundEventHandleType::Random), "2", Trio());
        ASSERT_EQ(two.size(), 2u);
        // Clips are drawn without repetition.
        EXPECT_NE(two[0], two[1]);
        const auto all =
            utility.GetCurAudioClipIdList(type(SoundEventHandleType::Random), "5", Trio());
        // Asking for 5 of 3 clips gives the whole group; sets are compared because the order is
        // random.
        EXPECT_EQ(std::set<int32_t>(all.begin(), all.end()),
                  (std::set<int32_t>{9, 10, 11}));  // at most the group
    }
}

TEST_F(AudioUtilityTest, ThePriorityFilterKeepsTheLimitAndLetsHigherPrioritiesIn) {
    // The list fills up to the limit, then a later clip replaces the lowest priority if its own is
    // higher. For 7, 9, 1 with limit 1: 50 is kept, 1 is not above it, 100 replaces it.
    struct Case {
        std::vector<int32_t> clips;  // priorities: 9 → 1, 10 → 5, 11 → 3, 1 → 100, 7 → 50
        int32_t limit;
        std::vector<int32_t> kept;
    };
    const std::vector<Case> cases = {
        {{9, 10, 11}, 1, {10}},      // 5 replaces 1; 3 is not above 5
        {{9, 10, 11}, 2, {10, 11}},  // 3 replaces 1, appended at the end
        {{9, 10, 11}, 3, {9, 10, 11}}, {{9, 10, 11}, 0, {}},
        {{7, 9, 1}, 1, {1}},           {{10, 999, 1}, 1, {1}},  // an id without a record is skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(utility.FilterClipIdListByPriority(c.clips, c.limit), c.kept) << c.limit;
    // Two parts combine as 2 × 100 + 6; a group alone is its own key.
    EXPECT_EQ(AudioUtility::GetExtraHandleCacheKey({2, 6}), 206);
    EXPECT_EQ(AudioUtility::GetExtraHandleCacheKey({3}), 3);
}

}  // namespace
}  // namespace dh::test
