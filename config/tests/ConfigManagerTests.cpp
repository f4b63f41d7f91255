/*
 * Checks how ConfigManager creates, loads and hands out the tables, from single lookups to the
 * whole start-up load. Packaged tests put table text into the fixture's source and step frames
 * until the routines end; local tests write files or point the manager at the demo folder and read
 * synchronously. Init or one of the InitConfigs forms comes before the first GetConfig. The later
 * tests feed text directly to a table to check the lookups it derives from its rows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ConfigTestSupport.h"
#include "config/CardsConfig.h"
#include "config/CommonConfig.h"
#include "config/GameItemConfig.h"
#include "config/PurchaseShopConfig.h"
#include "config/PurchaseShopCurrencyPriceConfig.h"
#include "config/PurchaseShopOwnerTypeConfig.h"
#include "config/PurchaseShopTagIdConfig.h"
#include "config/SoundAudioClipConfig.h"
#include "config/SoundEventConfig.h"
#include "config/SoundExtraHandleConfig.h"
#include "config/SoundGroupConfig.h"
#include "config/SoundStateConfig.h"
#include "engine/platform/Device.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// The order matters: the first request of the start-up load is expected to be the first name here,
// and the release order of a later test is derived from it.
const char* const kStartupTables[] = {"SoundEvent.csv",
                                      "SoundAudioClip.csv",
                                      "SoundState.csv",
                                      "SoundGroup.csv",
                                      "SoundExtraHandle.csv",
                                      "GameItem.csv",
                                      "PurchaseShop.csv",
                                      "PurchaseShopCurrencyPrice.csv",
                                      "PurchaseShopOwnerType.csv",
                                      "PurchaseShopTagId.csv"};

// What the launch sequence does: wait for the start-up tables inside its own routine.
engine::Routine AwaitStartup(bool& done) {
    co_await ConfigManager::Instance().InitConfigsAsync();
    done = true;
}

class ConfigManagerTest : public ConfigFixture {
  protected:
    void PutDemoTables() {
        for (const char* name : kStartupTables)
            source->Put(std::string("/Config/") + name, DemoTable(name));
    }
};

// The data path is set before the manager is constructed, and "/Game" is appended to it.
TEST_F(ConfigManagerTest, LocalRootIsTheDataFolderAndGame) {
    engine::Device::SetDataPath("/opt/game-data");
    ConfigManager fresh;
    EXPECT_EQ(fresh.filePath(), "/opt/game-data/Game");
}

TEST_F(ConfigManagerTest, UnregisteredTableIsNull) {
    Manager().Init();
    EXPECT_EQ(Manager().GetConfig<CommonConfig>(), nullptr);
    bool called = false;
    // The synchronous form just returns null, but the asynchronous one must still end and call
    // back.
    EXPECT_TRUE(RunToEnd(Manager().GetConfigAsync<CommonConfig>([&] { called = true; })));
    EXPECT_TRUE(called);  // reported, and the caller is not left waiting
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "ConfigManager.GetConfigAsync: table type not registered"));
}

// A synchronous GetConfig in packaged mode does not fetch the text, although the source holds it.
// The table comes back marked as parsed but empty, so looking up item 1 gives null and logs the
// missing key.
TEST_F(ConfigManagerTest, PackagedGetConfigHandsOutAnEmptyParsedTable) {
    PutDemoTables();
    Manager().Init();
    GameItemConfig* items = Manager().GetConfig<GameItemConfig>();
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->hasParse());
    EXPECT_TRUE(items->allConfigs().empty());
    EXPECT_EQ(Manager().GetGameItemConfigById(1), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "config:/Config/GameItem.csv find key err: 1"));
}

TEST_F(ConfigManagerTest, LocalGetConfigReadsTheFileOnce) {
    Manager().SetIsEditorRead(true);
    WriteLocal("/Config/GameItem.csv", DemoTable("GameItem.csv"));
    Manager().Init();
    GameItemConfig* first = Manager().GetConfig<GameItemConfig>();
    GameItemConfig* second = Manager().GetConfig<GameItemConfig>();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->allConfigs().size(), 6u);
    // The file read logs one line, so a count of 1 after two GetConfig calls shows that the second
    // was served from the first table.
    EXPECT_EQ(log.CountPrefix(LogLevel::Info, "=====ReadStringFromFile path:"), 1u);
    EXPECT_EQ(Manager().GetGameItemConfigById(1001)->Desc, "体力药水");
}

TEST_F(ConfigManagerTest, GetConfigAsyncOfAParsedTableCallsBackAtOnce) {
    Manager().Init();
    Manager().GetConfig<CardsConfig>();
    bool called = false;
    // No frame is stepped after this call, so the callback has to run inside StartCoroutine
    // itself.
    CoroutineManager::StartCoroutine(Manager().GetConfigAsync<CardsConfig>([&] { called = true; }));
    EXPECT_TRUE(called);
}

TEST_F(ConfigManagerTest, InitConfigsAsyncLoadsEveryStartupTableInPackagedMode) {
    PutDemoTables();
    bool done = false;
    ASSERT_TRUE(RunToEnd(AwaitStartup(done)));
    EXPECT_TRUE(done);
    EXPECT_EQ(ConfigManager::completecount, ConfigManager::StartupTableCount());
    // One request for each start-up table; a table fetched twice would raise the count.
    EXPECT_EQ(source->Requests().size(), 10u);
    EXPECT_EQ(source->Requests()[0], "/Config/SoundEvent.csv");

    auto& m = Manager();
    EXPECT_EQ(m.GetConfig<SoundEventConfig>()->allConfigsWithKeyStr().size(), 8u);
    EXPECT_EQ(m.GetConfig<SoundAudioClipConfig>()->allConfigs().size(), 16u);
    EXPECT_EQ(m.GetConfig<SoundGroupConfig>()->allConfigs().size(), 9u);
    EXPECT_EQ(m.GetConfig<SoundStateConfig>()->GetStateGroupList("BGM")->size(), 3u);
    EXPECT_EQ(m.GetConfig<SoundExtraHandleConfig>()->allConfigs().size(), 4u);
    EXPECT_EQ(m.GetConfig<PurchaseShopOwnerTypeConfig>()->GetInfoByOwnerType(5)->Name, "月度特惠");
    EXPECT_EQ(m.GetConfig<PurchaseShopTagIdConfig>()->GetInfoByTagId(12)->Id, 5);
    EXPECT_FLOAT_EQ(
        m.GetConfig<PurchaseShopCurrencyPriceConfig>()->GetPrice("com.deckhand.candy60", "USD"),
        0.99f);

    // The item store and the shop see their rows, with AfterParse run.
    EXPECT_EQ(m.GetGameItemConfigById(3001)->ItemId.size(), 3u);
    EXPECT_EQ(m.GetPurchaseShopConfigById(301)->Name, "月度特惠");
    PurchaseShopConfig* shop = m.GetConfig<PurchaseShopConfig>();
    EXPECT_EQ(shop->GetPurchaseIdByGameId(1001), 101);  // the phone entry, not 10101
    EXPECT_TRUE(shop->IsOnlyContainPvPShop(201));
    EXPECT_FALSE(shop->IsOnlyContainPvPShop(103));  // game item 2001 is not PvP
    EXPECT_FALSE(log.Contains(LogLevel::Error, "config:/Config/GameItem.csv find key err: 1001"));
    int32_t gameItemId = 0;
    // This is a lookup in reverse: from item 202 to the game item whose ItemId list contains it,
    // here 3002.
    EXPECT_TRUE(m.GetConfig<GameItemConfig>()->TryGetSpecialGameItemIdByItemId(202, gameItemId));
    EXPECT_EQ(gameItemId, 3002);
}

TEST_F(ConfigManagerTest, InitConfigsAsyncEndsInTheFrameTheLastTableCompletes) {
    PutDemoTables();
    // While the source is holding, a request stays unanswered until Release names its path, which
    // lets the test choose the order of completion.
    source->SetHolding(true);
    engine::RoutineHandle init = CoroutineManager::StartCoroutine(Manager().InitConfigsAsync());
    StepFrames(5);
    // Release in an order unlike the start order; the routine waits for all of them.
    std::vector<std::string> order(std::rbegin(kStartupTables), std::rend(kStartupTables));
    // Reversed and then rotated by three, the order starts with PurchaseShop.csv and ends with
    // PurchaseShopCurrencyPrice.csv, so neither the first nor the last table started is the last
    // to finish.
    std::rotate(order.begin(), order.begin() + 3, order.end());
    for (const std::string& name : order) {
        // Checked before every release, the last one included, so nine finished tables must not be
        // enough to end the routine.
        EXPECT_TRUE(init.IsRunning());
        EXPECT_EQ(source->Release("/Config/" + name), 1) << name;
        // The count is taken after Release, so the completion has to come from a frame step and
        // not from within Release.
        const int32_t before = ConfigManager::completecount;
        EXPECT_TRUE(StepUntil([&] { return ConfigManager::completecount != before; }));
        EXPECT_EQ(ConfigManager::completecount, before + 1);
    }
    EXPECT_FALSE(init.IsRunning());  // ended in the frame of the last completion
}

TEST_F(ConfigManagerTest, GetConfigDuringTheAsyncLoadLeavesTheTableToIt) {
    PutDemoTables();
    source->SetHolding(true);
    Manager().Init();
    bool done = false;
    CoroutineManager::StartCoroutine(
        Manager().GetConfigAsync<PurchaseShopConfig>([&] { done = true; }));
    StepFrames(5);
    // Without a running load, a packaged GetConfig would mark the table as parsed and empty. Here
    // it has to return the table untouched, or the rows still on their way could be taken as
    // already loaded.
    PurchaseShopConfig* shop = Manager().GetConfig<PurchaseShopConfig>();
    EXPECT_FALSE(shop->hasParse());
    EXPECT_FALSE(shop->gameId2PurchaseId());
    // A second asynchronous request waits for the running load instead of starting another.
    bool second = false;
    CoroutineManager::StartCoroutine(
        Manager().GetConfigAsync<PurchaseShopConfig>([&] { second = true; }));
    source->Release("/Config/PurchaseShop.csv");
    EXPECT_TRUE(StepUntil([&] { return done && second; }));
    // Both callbacks have run, yet the source saw a single request.
    EXPECT_EQ(source->Requests().size(), 1u);
    EXPECT_EQ(shop->GetPurchaseIdByGameId(1002), 102);
}

// InitConfigs fills the tables before it returns in local mode, so no frames are stepped here.
TEST_F(ConfigManagerTest, SynchronousStartupInLocalMode) {
    Manager().SetIsEditorRead(true);
    Manager().SetFilePath((SourceDir() / "demo").string());
    Manager().InitConfigs();
    EXPECT_EQ(Manager().GetConfig<SoundEventConfig>()->allConfigsWithKeyStr().size(), 8u);
    EXPECT_EQ(Manager().GetConfig<SoundGroupConfig>()->GetInfoById(203)->AudioClipsIds,
              (std::vector<int32_t>{2003, 2004, 2005}));
    EXPECT_EQ(Manager().GetConfig<PurchaseShopConfig>()->GetPurchaseIdByGameId(1001), 101);
}

TEST_F(ConfigManagerTest, SpecialCardMap) {
    Manager().Init();
    GameItemConfig* items = Manager().GetConfig<GameItemConfig>();
    // The first line is a description and the second the header, so the data starts at row 3. The
    // piece x is left out of the list of 3001, item 5 gets no entry in the map, and the second
    // 3001 is row 6, which is rejected without changing the first list.
    items->ParsePackagedText("d\nID;ItemId\n3001;101,x,102\n3002;7\n5;1\n3001;9\n");
    const auto& dic = items->SpecialCardIdDic();
    ASSERT_EQ(dic.size(), 2u);
    EXPECT_EQ(*dic.Find(3001), (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(*dic.Find(3002), (std::vector<int32_t>{7}));
    int32_t id = -1;
    EXPECT_TRUE(items->TryGetSpecialGameItemIdByItemId(102, id));
    EXPECT_EQ(id, 3001);
    // A failed lookup also writes the output: id held 3001 from the call before and is now 0.
    EXPECT_FALSE(items->TryGetSpecialGameItemIdByItemId(999, id));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(items->GetIntItemIdList(42).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "config:/Config/GameItem.csv row 6 rejected, duplicate key: 3001"));
}

TEST_F(ConfigManagerTest, AReloadedGameItemTableRebuildsItsSpecialCardMap) {
    Manager().Init();
    GameItemConfig* items = Manager().GetConfig<GameItemConfig>();
    items->ParsePackagedText("d\nID;ItemId\n3001;101,102\n3002;7\n");
    // The second parse replaces the first completely: 3002 disappears and 3001 holds just 55. A
    // map that kept its old entries would still have two keys.
    items->ParsePackagedText("d\nID;ItemId\n3001;55\n");
    const auto& dic = items->SpecialCardIdDic();
    ASSERT_EQ(dic.size(), 1u);
    EXPECT_EQ(*dic.Find(3001), (std::vector<int32_t>{55}));
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());  // 3001 was not refused as a duplicate
    items->ClearConfig();
    EXPECT_TRUE(items->SpecialCardIdDic().empty());
}

TEST_F(ConfigManagerTest, CommonAndCardTables) {
    CommonConfig common;
    // Only the row with ID 2 exists, and it supplies the maximum of 120. The 240 and 300 below
    // come back although the table has no rows for them.
    common.ParsePackagedText("d\nID;Value\n2;120\n");
    EXPECT_EQ(common.GetMaxStrength(), 120);
    EXPECT_EQ(common.GetInitStrength(), 240);
    EXPECT_EQ(common.GetStrengthAddTimelong(), 300);

    CardsConfig cards;
    // This table has no file path, and an unknown or empty card name gives id 0 instead of an
    // error value.
    EXPECT_EQ(cards.configPath(), "");
    EXPECT_TRUE(CardsConfig::IsCurse(1053));
    EXPECT_FALSE(CardsConfig::IsCurse(1055));
    EXPECT_EQ(cards.GetCardIdByName("", false), 0);
    EXPECT_EQ(cards.GetCardIdByName("x", true), 0);
    CardInfo card;
    // A default card already has an icon path, with its number padded to three digits.
    EXPECT_EQ(card.icon(), "Image/Card/card_001");
    card.marks = {3, 4};
    EXPECT_TRUE(card.hasMark(4));
    EXPECT_FALSE(card.hasMark(5));
}

}  // namespace
}  // namespace dh::test
