// The item store: parsing answer items, announcing them, expiry timers and counts.
#include <gtest/gtest.h>

#include "config/ConfigManager.h"
#include "core/TimeMgr.h"
#include "engine/testsupport/EngineFixture.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/LoginDataExtension.h"

namespace dh::test {
namespace {

// Feeds JSON item lists to the item store on a fresh engine and checks what it keeps, what it
// announces and when its timers fire. Set-up pins the wall clock and TimeMgr to the same second,
// so dates written as Now() plus an offset are predictable. Three records catch the output: script
// calls as "name:argument", ids from the notify signal and ids from the expiry signal. A test adds
// a list, steps engine time where expiry matters, then compares the records with the store.
class GameItemTest : public EngineFixture {
  protected:
    void SetUp() override {
        auto& config = ConfigManager::Instance();
        config.Init();
        config.SetIsEditorRead(true);
        config.SetFilePath((SourceDir() / "demo").string());
        Engine().SetWallClockBase(1'800'000'000);
        TimeMgr::Instance().InitTime(1'800'000'000);
        GameItemMgr::SetScriptCall([this](std::string_view f, std::string_view a) {
            calls.push_back(std::string(f) + ":" + std::string(a));
        });
        SignalFactory::Create<NotifyItemSignal>().AddListener(onItem);
        SignalFactory::Create<NotifyExpireSignal>().AddListener(onExpire);
    }
    // The handlers capture this fixture, so they leave the signals before it is destroyed.
    void TearDown() override {
        SignalFactory::Create<NotifyItemSignal>().RemoveListener(onItem);
        SignalFactory::Create<NotifyExpireSignal>().RemoveListener(onExpire);
    }
    void Add(const char* text) {
        Json items = Json::parse(text);
        // Starts a new net cache for each list. ZeroCountIsStoredButNotAnnounced relies on it: id
        // 1 was cached by the first list and must be absent after the second.
        mgr.MakeNetCaches();
        mgr.AddItems(&items);
    }
    int64_t Now() { return TimeMgr::Instance().Now(); }

    GameItemMgr& mgr = GameItemMgr::Instance();
    std::vector<std::string> calls;
    std::vector<int32_t> notified, expired;
    Handler<GameItem*> onItem{[this](GameItem* i) { notified.push_back(i->Data().id); }};
    Handler<GameItem*> onExpire{[this](GameItem* i) { expired.push_back(i->Data().id); }};
};

TEST_F(GameItemTest, UsableItemsAreAnnouncedAndCached) {
    Add(R"([{"id":1,"num":20,"deltanum":5,"extra":"x"},{"id":"1001","num":"3"}])");
    EXPECT_EQ(calls, (std::vector<std::string>{"OriginModeItemCountChange:1|20",
                                               "OriginModeItemCountChange:1001|3"}));
    EXPECT_EQ(notified, (std::vector<int32_t>{1, 1001}));
    EXPECT_EQ(mgr.GetNetCaches().size(), 2u);
    EXPECT_EQ(mgr.GetItem(1)->Data().deltanum, 5);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 20);
}

TEST_F(GameItemTest, ZeroCountIsStoredButNotAnnounced) {
    Add(R"([{"id":1,"num":20}])");
    calls.clear();
    notified.clear();
    Add(R"([{"id":1,"num":0}])");
    EXPECT_EQ(mgr.GetItem(1)->Num(), 0);
    EXPECT_FALSE(mgr.GetItem(1)->IsOK());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(mgr.GetNetCaches().count(1), 0u);
}

TEST_F(GameItemTest, BadElementsAreSkippedAndBadNumbersReadZero) {
    // Only the last three elements have an id and are stored: "abc" reads as id 0, while "lots"
    // and 1e300 read as count 0. Just id 0 has a usable count, 2.
    Add(R"([5,"x",null,[1],{"num":3},{"id":"abc","num":2},{"id":1002,"num":"lots"},{"id":1001,"num":1e300}])");
    EXPECT_EQ(mgr.gameItems.size(), 3u);  // ids 0, 1002, 1001
    EXPECT_EQ(mgr.GetItem(0)->Num(), 2);
    EXPECT_EQ(mgr.GetItem(1002)->Num(), 0);
    EXPECT_EQ(mgr.GetItem(1001)->Num(), 0);
    EXPECT_EQ(notified, std::vector<int32_t>{0});  // id 0 has no table row: no script call
    EXPECT_TRUE(calls.empty());
}

TEST_F(GameItemTest, NonArrayListsAddNothing) {
    Json object = Json::parse(R"({"id":1,"num":1})");
    mgr.AddItems(&object);
    mgr.AddItems(nullptr);
    EXPECT_TRUE(mgr.gameItems.empty());
}

TEST_F(GameItemTest, PastDatesAreStoredNotAnnounced) {
    Json items = {{{"id", 1001}, {"num", 1}, {"date", Now() - 5}}};
    mgr.AddItems(&items);
    ASSERT_NE(mgr.GetItem(1001), nullptr);
    EXPECT_TRUE(notified.empty());
}

TEST_F(GameItemTest, ExpirySignalAfterItsDateAndASecondAnswerCancelsTheFirstTimer) {
    Json first = {{{"id", 1001}, {"num", 1}, {"date", Now() + 10}}};
    mgr.AddItems(&first);
    // Engine time is now 5 s, so the second date falls at 15 s. The next step reaches 11 s, past
    // the first date, and must stay silent; 15.5 s brings the one signal.
    StepSeconds(5, 0.05);
    Json second = {
        {{"id", 1001}, {"num", 2}, {"date", Now() + 10}}};  // now expires 15 s after the first
    mgr.AddItems(&second);
    StepSeconds(6, 0.05);
    EXPECT_TRUE(expired.empty());
    StepSeconds(4.5, 0.05);
    EXPECT_EQ(expired, std::vector<int32_t>{1001});
    StepSeconds(10, 0.05);
    EXPECT_EQ(expired.size(), 1u);
}

TEST_F(GameItemTest, EmptyingTheStoreStopsItsTimers) {
    Json items = {{{"id", 1001}, {"num", 1}, {"date", Now() + 2}}};
    mgr.AddItems(&items);
    mgr.InitData(nullptr);
    StepSeconds(3, 0.05);
    EXPECT_TRUE(expired.empty());
}

TEST_F(GameItemTest, Counts) {
    Add(R"([{"id":5,"num":2}])");
    // Two held minus three used gives -1, the returned value, while the stored count stops at 0.
    // An unknown id counts as 0, so using 4 returns -4 and creates no entry.
    EXPECT_EQ(mgr.UseItemBack(5, 3), -1);
    EXPECT_EQ(mgr.GetItem(5)->Num(), 0);
    EXPECT_EQ(mgr.UseItemBack(77, 4), -4);
    EXPECT_EQ(mgr.GetItem(77), nullptr);
    Add(R"([{"id":1001,"num":4}])");
    EXPECT_EQ(mgr.GetItem(1001)->ReduceNum(1), 3);
}

TEST_F(GameItemTest, ItemsByTypeListTheirRowsItemIds) {
    Add(R"([{"id":3001,"num":1},{"id":3002,"num":1},{"id":1001,"num":1}])");
    // Rows 3001 (101,102,103) and 3002 (201,202) have type 3.
    EXPECT_EQ(mgr.GetAllItemsByType(3), (std::vector<int32_t>{101, 102, 103, 201, 202}));
    EXPECT_TRUE(mgr.GetAllItemsByType(9).empty());
}

}  // namespace
}  // namespace dh::test
