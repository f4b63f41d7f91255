/*
 * Feeds small semicolon-separated tables to the sound config classes and checks the records,
 * lookups and error messages that come out. Each test makes its own table object, calls
 * ParsePackagedText and reads back by id, by size or through an index, while the captured log
 * tells which rows were refused. In each text the line "d" comes first, then the column names,
 * then the records, so the first record is row 3 in a logged message.
 */
#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "config/SoundAudioClipConfig.h"
#include "config/SoundEventConfig.h"
#include "config/SoundExtraHandleConfig.h"
#include "config/SoundGroupConfig.h"
#include "config/SoundStateConfig.h"
#include "config/SoundVocabulary.h"

namespace dh::test {
namespace {

using engine::LogLevel;

class SoundConfigTest : public ConfigFixture {};

// Covers the two group slots an event row carries and the fallbacks for weak cells. A slot whose
// GroupID is 0 adds no entry, so GroupDataList is compact and a list index is not a slot number.
TEST_F(SoundConfigTest, EventsAndTheirGroups) {
    SoundEventConfig events;
    events.ParsePackagedText(
        "d\nEventName;CanBeBreak;TogetherPlayMaxCount;GroupID1;EventHandleType1;"
        "EventHandleType1_Value;GroupID2;EventHandleType2;EventHandleType2_Value\n"
        "a;1;0;0;0;;12;1;3\n"
        "b;2;;4;2;;5;0;\n"
        "c;0;x;0;0;;0;0;\n"
        "d;1;6;7;1;;0;0;\n");
    const SoundEventData* a = events.GetInfoById("a");
    EXPECT_TRUE(a->CanBeBreak);
    // The play count falls back to 1 for the 0 in row a, the empty cell in row b and the "x" in
    // row c; the 6 in row d is kept.
    EXPECT_EQ(a->TogetherPlayMaxCount, 1);
    // Row a has 0 in its first slot and 12 in its second, so the single entry, at index 0, comes
    // from the second slot. ASSERT stops the test here if the list is empty, before the index is
    // used.
    ASSERT_EQ(a->GroupDataList.size(), 1u);
    EXPECT_EQ(a->GroupDataList[0].GroupID, 12);
    EXPECT_EQ(a->GroupDataList[0].EventHandleType,
              static_cast<int32_t>(SoundEventHandleType::Random));
    EXPECT_EQ(a->GroupDataList[0].EventHandleValue, "3");
    const SoundEventData* b = events.GetInfoById("b");
    EXPECT_FALSE(b->CanBeBreak);  // only 1 means true
    EXPECT_EQ(b->TogetherPlayMaxCount, 1);
    ASSERT_EQ(b->GroupDataList.size(), 2u);
    EXPECT_EQ(b->GroupDataList[0].GroupID, 4);
    EXPECT_EQ(b->GroupDataList[1].GroupID, 5);
    // Both slots of row c are 0: the event still exists, with an empty list.
    EXPECT_TRUE(events.GetInfoById("c")->GroupDataList.empty());
    EXPECT_EQ(events.GetInfoById("c")->TogetherPlayMaxCount, 1);
    EXPECT_EQ(events.GetInfoById("d")->TogetherPlayMaxCount, 6);
}

// Here an empty handle list is legal and a malformed one is not: clip 1 has none and is accepted,
// while "5|x" costs clip 3 its whole row, including the valid 5.
TEST_F(SoundConfigTest, ClipsAndTheirHandleLists) {
    SoundAudioClipConfig clips;
    clips.ParsePackagedText(
        "d\nClipID;AssetsName;Volume;Pitch;IsLoop;FadeOutTime;ExtraHandleIds\n"
        "1;bgm;0.8;1;1;0.5;\n"
        "2;click;1;1.2;0;;5|7\n"
        "3;bad;1;1;0;;5|x\n"
        "4;next;1;1;0;;9\n");
    const SoundAudioClipData* bgm = clips.GetInfoById(1);
    EXPECT_EQ(bgm->AssetsName, "bgm");
    EXPECT_FLOAT_EQ(bgm->Volume, 0.8f);
    EXPECT_TRUE(bgm->IsLoop);
    EXPECT_FLOAT_EQ(bgm->FadeOutTime, 0.5f);
    EXPECT_FALSE(bgm->ExtraHandleIds.has_value());  // no list at all
    // An optional equals a plain vector only when it holds a value, so this checks both that the
    // list is present and that "5|7" was split in order.
    EXPECT_EQ(clips.GetInfoById(2)->ExtraHandleIds, (std::vector<int32_t>{5, 7}));
    EXPECT_FLOAT_EQ(clips.GetInfoById(2)->Pitch, 1.2f);
    // The row with a bad piece is rejected with a report; the table goes on.
    EXPECT_EQ(clips.allConfigs().size(), 3u);
    EXPECT_TRUE(clips.GetInfoById(4));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "config:/Config/SoundAudioClip.csv row 5 rejected, bad "
                             "ExtraHandleIds piece \"x\" in: 5|x"));
}

// Unlike a clip's handle list, a group's clip list must not be empty. "4||5" splits into "4", ""
// and "5", and the empty middle piece is refused as a bad number would be, not skipped.
TEST_F(SoundConfigTest, GroupsNeedAStrictNonEmptyClipList) {
    SoundGroupConfig groups;
    groups.ParsePackagedText(
        "d\nGroupID;GroupType;AudioClipsIds\n1;1;10|11\n2;2;\n3;2;4||5\n4;3;7\n");
    EXPECT_EQ(groups.GetInfoById(1)->AudioClipsIds, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(groups.GetInfoById(1)->GroupType, static_cast<int32_t>(SoundGroupType::Music));
    // Of the four rows, groups 2 and 3 are refused, which leaves 1 and 4.
    EXPECT_EQ(groups.allConfigs().size(), 2u);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "config:/Config/SoundGroup.csv row 4 rejected, empty AudioClipsIds: "));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "config:/Config/SoundGroup.csv row 5 rejected, bad AudioClipsIds "
                             "piece \"\" in: 4||5"));
}

// StateName is the unique key and StateGroupName the index. The Mood row between the two BGM rows
// must not disturb their order.
TEST_F(SoundConfigTest, StateGroupsInFileOrder) {
    SoundStateConfig states;
    states.ParsePackagedText(
        "d\nStateName;StateGroupName;GroupID\nMenu;BGM;1\nFight;Mood;2\nBattle;BGM;3\nMenu;BGM;"
        "4\n");
    const auto* bgm = states.GetStateGroupList("BGM");
    ASSERT_NE(bgm, nullptr);
    ASSERT_EQ(bgm->size(), 2u);  // the duplicate "Menu" row was rejected
    EXPECT_EQ((*bgm)[0]->StateName, "Menu");
    EXPECT_EQ((*bgm)[1]->StateName, "Battle");
    // GroupID 1, not 4, shows that the first of two rows with the same key wins.
    EXPECT_EQ((*bgm)[0]->GroupID, 1);
    // An unknown group gives null, not an empty list, so callers must check before they use it.
    EXPECT_EQ(states.GetStateGroupList("None"), nullptr);
}

TEST_F(SoundConfigTest, TheTableKeepsTheTextItsRecordsView) {
    SoundStateConfig states;
    {
        std::string text = "d\nStateName;StateGroupName;GroupID\nMenuStateOfTheTitle;BGM;1\n";
        states.ParsePackagedText(text);
        // Overwriting at the same size reuses the string's buffer, so a record that still viewed
        // the caller's text would now read x's and fail the checks below.
        text.assign(text.size(), 'x');  // the caller's text goes; the table has its own
    }
    EXPECT_EQ(states.GetInfoById("MenuStateOfTheTitle")->StateGroupName, "BGM");
    ASSERT_NE(states.GetStateGroupList("BGM"), nullptr);
    EXPECT_EQ((*states.GetStateGroupList("BGM"))[0]->StateName, "MenuStateOfTheTitle");
}

// A second parse starts from nothing: Fight must be gone although the new text never mentions it,
// and Menu must move from BGM to Title.
TEST_F(SoundConfigTest, AReloadReplacesTheRecordsAndTheIndexesMadeFromThem) {
    SoundStateConfig states;
    states.ParsePackagedText("d\nStateName;StateGroupName;GroupID\nMenu;BGM;1\nFight;Mood;2\n");
    states.ParsePackagedText("d\nStateName;StateGroupName;GroupID\nMenu;Title;3\n");
    EXPECT_EQ(states.allConfigsWithKeyStr().size(), 1u);
    EXPECT_EQ(states.GetInfoById("Menu")->GroupID, 3);  // not refused as a duplicate
    // The index lists point at records, so a list left from the first parse would refer to records
    // that have been replaced.
    EXPECT_EQ(states.GetStateGroupList("BGM"), nullptr);
    EXPECT_EQ(states.GetStateGroupList("Mood"), nullptr);
    ASSERT_NE(states.GetStateGroupList("Title"), nullptr);
    EXPECT_EQ(states.GetStateGroupList("Title")->size(), 1u);
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

TEST_F(SoundConfigTest, ExtraHandlesKeepTheirParametersAsText) {
    SoundExtraHandleConfig handles;
    handles.ParsePackagedText(
        "d\nHandleID;ExtraHandleType;ExtraHandleParam1;ExtraHandleParam2;ExtraHandleParam3;"
        "ExtraHandleParam4\n1;1;2|6;1;2;0.5\n");
    const SoundExtraHandleData* h = handles.GetInfoById(1);
    EXPECT_EQ(h->ExtraHandleType,
              static_cast<int32_t>(SoundExtraHandelType::ReduceVolumeByClipType));
    // The bar does not split this column as it does the id lists: "2|6" stays one string, and
    // "0.5" below is not turned into a number.
    EXPECT_EQ(h->ExtraHandleParam1, "2|6");
    EXPECT_EQ(h->ExtraHandleParam4, "0.5");
    // Pins the enum's number, so that a renumbering shows up here.
    EXPECT_EQ(static_cast<int32_t>(SoundClipSoundType::Button), 6);
}

}  // namespace
}  // namespace dh::test
