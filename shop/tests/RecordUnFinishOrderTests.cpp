// The record of paid orders whose goods have not arrived.
#include <gtest/gtest.h>

#include "config/ConfigManager.h"
#include "core/ApplicationPauseSignal.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/Proto.h"
#include "sdk/SDKManager.h"
#include "shop/RecordUnFinishOrder.h"

namespace dh::test {
namespace {

class RecordUnFinishOrderTest : public EngineFixture {
  protected:
    void SetUp() override { StartRun(); }
    // The demo tables and the account 42, in the current engine.
    void StartRun() {
        auto& config = ConfigManager::Instance();
        config.Init();
        config.SetIsEditorRead(true);
        config.SetFilePath((SourceDir() / "demo").string());
        LogIn(42);
    }
    static void LogIn(int64_t uid) {
        LoginData& data = Proto::Instance().Login().LoginData();
        data.UId = uid;
        data.IsValidSession = true;
    }
    RecordUnFinishOrder& Record() { return RecordUnFinishOrder::Instance(); }
};

TEST_F(RecordUnFinishOrderTest, RecordsOnlyNewOrdersOfAValidSession) {
    Record().AddUnFinishOrder("o1", 101);
    Record().AddUnFinishOrder("o1", 102);  // same id: kept once
    Record().AddUnFinishOrder("", 101);
    EXPECT_EQ(Record().unFinishOrders.size(), 1u);
    EXPECT_EQ(Record().GetOrder("o1")->PurchaseShopId, 101);
    Proto::Instance().Login().LoginData().IsValidSession = false;
    Record().AddUnFinishOrder("o2", 101);
    EXPECT_EQ(Record().unFinishOrders.size(), 1u);
}

TEST_F(RecordUnFinishOrderTest, SavedAtOnceInTheStoredForm) {
    // Saved on every change, not only on pause: a crash right after a payment keeps the order.
    Record().AddUnFinishOrder("o1", 101);
    Record().AddUnFinishOrder("o2", std::vector<std::string>{"dlc1", "dlc2"});
    EXPECT_EQ(
        engine::Preferences::GetString("SaveUnfinishOrder"),
        R"({"o1":"{\"UId\":42,\"OrderId\":\"o1\",\"Dlcs\":[],\"PurchaseShopId\":101,\"RetryCount\":0}",)"
        R"("o2":"{\"UId\":42,\"OrderId\":\"o2\",\"Dlcs\":[\"dlc1\",\"dlc2\"],\"PurchaseShopId\":0,\"RetryCount\":0}"})");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "UnfinishOrder:42 Id:o1"));
    Record().RemoveUnFinishOrder("o1");
    EXPECT_EQ(engine::Preferences::GetString("SaveUnfinishOrder").find("o1"), std::string::npos);

    RestartEngine();  // a new run reads the store on resume
    StartRun();
    EXPECT_TRUE(Record().unFinishOrders.empty());
    SignalFactory::Create<ApplicationPauseSignal>().Dispatch(false);
    ASSERT_NE(Record().GetOrder("o2"), nullptr);
    EXPECT_EQ(Record().GetOrder("o2")->Dlcs, (std::vector<std::string>{"dlc1", "dlc2"}));
    EXPECT_TRUE(Record().orders.empty());  // the retry queue belongs to the run
}

TEST_F(RecordUnFinishOrderTest, LoadIgnoresMalformedRecords) {
    engine::Preferences::SetString("SaveUnfinishOrder",
                                   R"({"a":"{\"UId\":42,\"OrderId\":\"a\"}","b":5,"c":"[1]"})");
    Record().Load();
    EXPECT_EQ(Record().unFinishOrders.size(), 1u);
    engine::Preferences::SetString("SaveUnfinishOrder", "not json");
    Record().Load();
    EXPECT_EQ(Record().unFinishOrders.size(), 1u);  // left as it was
}

TEST_F(RecordUnFinishOrderTest, ShopOrdersStayUnfinishedUntilTheirItemsArrive) {
    Record().AddUnFinishOrder("o1", 101);  // gives item 1001
    EXPECT_TRUE(Record().IsHaveUnFinishOrder());
    Json items = {{{"id", 1001}, {"num", 1}}};
    GameItemMgr::Instance().AddItems(&items);
    EXPECT_FALSE(Record().IsHaveUnFinishOrder());
    Record().AddUnFinishOrder("dlc",
                              std::vector<std::string>{"x"});  // content orders count as finished
    EXPECT_FALSE(Record().IsHaveUnFinishOrder());
}

// Candy is held before a pack of it arrives as well: a candy order stays unfinished, and
// survives the login-state purge, until it leaves the record (its check confirmed it).
TEST_F(RecordUnFinishOrderTest, ACandyOrderStaysUnfinishedWhileCandyIsHeld) {
    Json candy = {{{"id", 1}, {"num", 100}}};
    GameItemMgr::Instance().AddItems(&candy);
    Record().AddUnFinishOrder("pack", 1);  // shop entry 1 gives 60 candy (item 1)
    EXPECT_TRUE(Record().IsHaveUnFinishOrder());
    SignalFactory::Create<SDKManager::LoginStateChangeSignal>().Dispatch();
    EXPECT_EQ(Record().orders, std::vector<std::string>{"pack"});
    EXPECT_TRUE(Record().IsHaveUnFinishOrder());
    Record().RemoveUnFinishOrder("pack");
    EXPECT_FALSE(Record().IsHaveUnFinishOrder());
}

TEST_F(RecordUnFinishOrderTest, OtherAccountsOrdersDoNotBlockAndArePurged) {
    Record().AddUnFinishOrder("mine", 101);
    LogIn(7);
    Record().AddUnFinishOrder("theirs", 102);
    LogIn(42);
    EXPECT_EQ(Record().GetOrder("theirs"), nullptr);
    EXPECT_TRUE(Record().IsHaveUnFinishOrder());  // only "mine"
    SignalFactory::Create<SDKManager::LoginStateChangeSignal>().Dispatch();
    EXPECT_EQ(Record().unFinishOrders.count("theirs"), 0u);
    EXPECT_EQ(Record().unFinishOrders.count("mine"), 1u);
    EXPECT_EQ(Record().orders, std::vector<std::string>{"mine"});
}

TEST_F(RecordUnFinishOrderTest, GetLastSkipsAndDropsExhaustedOrders) {
    Record().AddUnFinishOrder("a", 101);
    Record().AddUnFinishOrder("b", 101);
    Record().AddUnFinishOrder("c", 101);
    Record().GetOrder("c")->RetryCount = 10;
    UnFinishOrder* last = Record().GetLast(10);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->OrderId, "b");
    EXPECT_EQ(Record().unFinishOrders.count("c"), 0u);
    EXPECT_EQ(Record().orders, (std::vector<std::string>{"a", "b"}));
    Record().RemoveUnFinishOrder("a");
    Record().RemoveUnFinishOrder("b");
    EXPECT_EQ(Record().GetLast(10), nullptr);
}

}  // namespace
}  // namespace dh::test
