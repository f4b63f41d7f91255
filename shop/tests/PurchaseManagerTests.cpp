// Candy purchases through the real game-center service: the user message, the callback order,
// the failure path and the configuration gaps that send nothing.
#include <gtest/gtest.h>

#include "gamecenter/LoginDataExtension.h"
#include "shop/PurchaseManager.h"
#include "shop/tests/ShopFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// Completion callbacks and pay signals land in one list of strings, so a test can check their
// order relative to each other as well as their values and number. The tests start a purchase,
// step the engine until the expected events are there, and then read the request body and the
// local balances.
class PurchaseManagerTest : public ShopFixture {
  protected:
    void SetUp() override {
        ShopFixture::SetUp();
        SignalFactory::Create<SDKManager::PayCompleteSignal>().AddListener(Handler<int32_t>(
            [this](int32_t code) { events.push_back("signal " + std::to_string(code)); }));
    }

    // The callback writes into this fixture, so it must not run after the test ends. A null entry
    // is recorded as id 0, for example "complete 1 0".
    PurchaseManager::OnComplete Recorder() {
        return [this](int32_t ret, PurchaseShopData* entry) {
            events.push_back("complete " + std::to_string(ret) + " " +
                             std::to_string(entry ? entry->Id : 0));
        };
    }

    // The body of the last buyItemFormShop request, or "".
    std::string LastPurchaseBody() {
        const auto all = Bodies();
        // Searched from the back because login and earlier steps leave other bodies in the list.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->find("buyItemFormShop") != std::string::npos) return *it;
        return "";
    }

    std::vector<std::string> events;
};

TEST_F(PurchaseManagerTest, ABoughtItemCompletesOnceWithZeroBeforeThePaySignal) {
    ASSERT_TRUE(DeviceLogin());
    PurchaseManager& shop = PurchaseManager::Instance();
    shop.PurchaseByCandy_PVP(1001, 3, Recorder());
    // The pending entry is set before any frame runs and is null again once the purchase has
    // completed. Item 1001 resolves to shop entry 101.
    EXPECT_EQ(shop.curPurchaseData_PVP->Id, 101);
    ASSERT_TRUE(StepUntil([&] { return events.size() >= 2; }));
    // The extra frames give a repeated callback or signal time to appear, so the exact comparison
    // below also proves that each came once.
    StepFrames(5);
    EXPECT_EQ(events, (std::vector<std::string>{"complete 0 101", "signal 0"}));
    EXPECT_EQ(shop.curPurchaseData_PVP, nullptr);
    // The potion costs 30 candy: 100 held - 3 * 30 = 10.
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 10);
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1001)->Num(), 3);
    const std::string body = LastPurchaseBody();
    const size_t id = body.find(R"("purchaseID":"101")");
    const size_t amount = body.find(R"("amount":"3")");
    const size_t plat = body.find(R"("plat":"1")");
    ASSERT_NE(id, std::string::npos) << body;
    EXPECT_LT(id, amount) << body;
    EXPECT_LT(amount, plat) << body;
    // npos is the largest size_t, so a missing "plat" would still pass the comparison above; only
    // this check catches it.
    EXPECT_NE(plat, std::string::npos) << body;
}

TEST_F(PurchaseManagerTest, AmountZeroSendsOnlyTheEntryAndThePlatform) {
    ASSERT_TRUE(DeviceLogin());
    PurchaseManager::Instance().PurchaseByCandy_PVP(1002, 0, Recorder());
    ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events.front(), "complete 0 102");
    const std::string body = LastPurchaseBody();
    // The two fields are matched as one adjacent text, so nothing may stand between them.
    EXPECT_NE(body.find(R"("purchaseID":"102","plat":"1")"), std::string::npos) << body;
    EXPECT_EQ(body.find("amount"), std::string::npos) << body;
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1002)->Num(), 1);  // the service's default
}

TEST_F(PurchaseManagerTest, ARefusedPurchaseFinishesWithOneAndRunsTheFailedCallback) {
    ASSERT_TRUE(DeviceLogin());
    auto* potion = ConfigManager::Instance().GetPurchaseShopConfigById(101);
    int failed = 0;
    PurchaseManager& shop = PurchaseManager::Instance();
    // PurchaseByCandy is called directly here, so the test fills in the pending entry and callback
    // that the completion reports through.
    shop.curPurchaseData_PVP = potion;
    shop.purchaseOnComplete_PVP = Recorder();
    shop.PurchaseByCandy(
        *potion, 10, nullptr, [&] { ++failed; }, nullptr);  // 300 candy
    ASSERT_TRUE(StepUntil([&] { return failed > 0; }));
    StepFrames(5);
    // A refusal reports 1 and sends no pay signal. The 300 candy asked for exceed the 100 held,
    // and the balance stays as it was.
    EXPECT_EQ(events, std::vector<std::string>{"complete 1 101"});
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 100);
}

TEST_F(PurchaseManagerTest, ConfigurationGapsAreLoggedAndSendNothing) {
    const auto demo = SourceDir() / "demo/Config";
    const auto folder = TempDir() / "tables";
    std::filesystem::create_directories(folder / "Config");
    for (const auto& e : std::filesystem::directory_iterator(demo))
        std::filesystem::copy_file(e.path(), folder / "Config" / e.path().filename());
    // Written after the copy because copy_file fails if the target exists. Item 1 has no ItemId,
    // 1001 has one that is not a number, and 1002 points to a shop entry that does not exist.
    WriteBytes(folder / "Config/GameItem.csv",
               "道具ID;描述;包含;类型;图标;奖励图标;玩法;PvP可用\n"
               "ID;Desc;ItemId;ItemType;Icon;RewardIcon;gameType;IsPvp\n"
               "1;糖果;;1;;;0;1\n"
               "1001;体力药水;x101;2;;;0;1\n"
               "1002;换牌券;999;2;;;0;1\n");
    ConfigManager::Instance().SetFilePath(folder.string());
    ASSERT_TRUE(DeviceLogin());
    // Counted after login, which sends requests of its own.
    const int sent = requests;
    struct Case {
        int32_t gameItemId;
        const char* error;
    };
    const Case cases[] = {{424242, "购买失败！无该道具！GameItemId:424242"},
                          {1, "购买失败！无该道具！GameItemId:1"},
                          {1001, "购买失败！道具表配置有误！GameItemId:1001"},
                          {1002, "购买失败！无该商品！PurchaseShopId:999"}};
    for (const Case& c : cases) {
        PurchaseManager::Instance().PurchaseByCandy_PVP(c.gameItemId, 1, Recorder());
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.error;
    }
    PurchaseManager::Instance().PurchaseByCandy_PVP(nullptr, 1, Recorder());
    // Gives a request sent by mistake time to arrive before the count is compared.
    StepSeconds(0.5);
    EXPECT_EQ(requests, sent);
    EXPECT_TRUE(events.empty());
}

TEST_F(PurchaseManagerTest, AnAnswerWithoutGameItemsIsLoggedAndDeliversNothing) {
    ASSERT_TRUE(DeviceLogin());
    // Only the purchase gets the made-up answer; other requests still reach the service.
    server.SetInterceptor([](const devserver::Request& request) {
        if (request.body.find("buyItemFormShop") == std::string::npos)
            return devserver::Interception::Pass();
        devserver::Interception answer;
        answer.answer.emplace().SetContent(R"({"ret":200})", "application/json");
        return answer;
    });
    PurchaseManager::Instance().PurchaseByCandy_PVP(1001, 1, Recorder());
    ASSERT_TRUE(StepUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events.front(), "complete 0 101");
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "buyItemFormShop: the answer carries no gameitems"));
    // The request alone changes nothing locally: no candy is deducted and no item is created
    // without gameitems in the answer.
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 100);
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1001), nullptr);
}

}  // namespace
}  // namespace dh::test
