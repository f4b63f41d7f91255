// Packaged mode through real asset loading: the demo tables packed into a zip bundle, served
// on loopback, and loaded by address through the content system.
#include <gtest/gtest.h>

#include "config/ConfigManager.h"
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
#include "config/tests/ConfigTestSupport.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleTableSource.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// Data records of a demo table: its non-blank lines after the ignored line and the header.
size_t DemoRecords(const std::string& name) {
    // Counts the lines that hold more than spaces and carriage returns, then takes off two. A file
    // with the ignored line, the header, five records and a blank last line counts seven and gives
    // 5.
    std::ifstream in(SourceDir() / "demo" / "Config" / name, std::ios::binary);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \r") != std::string::npos) ++lines;
    return lines - 2;
}

class BundledTableTest : public ContentFixture {
  protected:
    // The table source loads through AssetBundleManager, so it is installed only after that has
    // been initialised. From then on ConfigManager reads its tables by address out of the bundle.
    void SetUp() override {
        ContentFixture::SetUp();
        ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
        ASSERT_TRUE(RunRoutine(AssetBundleManager::Instance()->InitializeAsync()));
        ConfigManager::Instance().SetTableAssetSource(std::make_shared<AssetBundleTableSource>());
    }
};

TEST_F(BundledTableTest, StartupLoadsEveryTableFromTheBundle) {
    ASSERT_TRUE(RunRoutine(ConfigManager::Instance().InitConfigsAsync()));
    // Every start-up table has to report completion. This alone does not prove a good load, since
    // a table that cannot be found also completes, only empty; the check for logged errors covers
    // that case.
    EXPECT_EQ(ConfigManager::completecount, ConfigManager::StartupTableCount());
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());

    ConfigManager& m = ConfigManager::Instance();
    // The expected sizes are counted from the demo files themselves, so adding a record there
    // needs no change here. Tables keyed by a string are counted through allConfigsWithKeyStr, the
    // others through allConfigs.
    EXPECT_EQ(m.GetConfig<SoundEventConfig>()->allConfigsWithKeyStr().size(),
              DemoRecords("SoundEvent.csv"));
    EXPECT_EQ(m.GetConfig<SoundAudioClipConfig>()->allConfigs().size(),
              DemoRecords("SoundAudioClip.csv"));
    EXPECT_EQ(m.GetConfig<SoundStateConfig>()->allConfigsWithKeyStr().size(),
              DemoRecords("SoundState.csv"));
    EXPECT_EQ(m.GetConfig<SoundGroupConfig>()->allConfigs().size(), DemoRecords("SoundGroup.csv"));
    EXPECT_EQ(m.GetConfig<SoundExtraHandleConfig>()->allConfigs().size(),
              DemoRecords("SoundExtraHandle.csv"));
    EXPECT_EQ(m.GetConfig<GameItemConfig>()->allConfigs().size(), DemoRecords("GameItem.csv"));
    EXPECT_EQ(m.GetConfig<PurchaseShopConfig>()->allConfigs().size(),
              DemoRecords("PurchaseShop.csv"));
    EXPECT_EQ(m.GetConfig<PurchaseShopCurrencyPriceConfig>()->allConfigs().size(),
              DemoRecords("PurchaseShopCurrencyPrice.csv"));
    EXPECT_EQ(m.GetConfig<PurchaseShopOwnerTypeConfig>()->allConfigs().size(),
              DemoRecords("PurchaseShopOwnerType.csv"));
    EXPECT_EQ(m.GetConfig<PurchaseShopTagIdConfig>()->allConfigs().size(),
              DemoRecords("PurchaseShopTagId.csv"));

    // Values, and the derived indexes built by AfterParse.
    EXPECT_EQ(m.GetGameItemConfigById(1001)->Desc, "体力药水");
    // One cell holds several clip ids, so this checks that a list is split into numbers and keeps
    // its order.
    EXPECT_EQ(m.GetConfig<SoundGroupConfig>()->GetInfoById(203)->AudioClipsIds,
              (std::vector<int32_t>{2003, 2004, 2005}));
    // Looks up in the reverse direction, from game item 1001 to the purchase entry 101 that sells
    // it.
    EXPECT_EQ(m.GetConfig<PurchaseShopConfig>()->GetPurchaseIdByGameId(1001), 101);
    EXPECT_FLOAT_EQ(
        m.GetConfig<PurchaseShopCurrencyPriceConfig>()->GetPrice("com.deckhand.candy60", "USD"),
        0.99f);
}

// A table that cannot be loaded must still count as parsed and call back, or a start-up that waits
// for all tables would never end.
TEST_F(BundledTableTest, TableMissingFromTheCatalogIsReportedWithItsPathAndCompletesEmpty) {
    auto table = std::make_shared<TestTable>("/Config/NotPacked.csv");
    // The callback is the only completion signal used here; the test fails if it does not arrive
    // while stepping.
    bool called = false;
    CoroutineManager::StartCoroutine(table->loadConfigAsync([&] { called = true; }));
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_TRUE(table->hasParse());
    EXPECT_TRUE(table->allConfigs().empty());
    bool reported = false;
    // The message must begin with the table's own path and also carry the content system's reason.
    // Both are looked for in the same line, so two unrelated errors cannot satisfy the check
    // together.
    for (const std::string& line : log.Messages(LogLevel::Error))
        reported |=
            line.rfind("config:/Config/NotPacked.csv load failed: ", 0) == 0 &&
            line.find("No Location found for Key=/Config/NotPacked.csv") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace dh::test
