// Payments through the stand-in library and the game center's SDK payment route, order checks
// and their timings (stepped on the engine clock).
#include <gtest/gtest.h>

#include <fstream>

#include "core/ApplicationPauseSignal.h"
#include "sdkstub/tests/SdkFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

std::shared_ptr<PayDataForPurchaseShop> CandyPack() {
    auto pay = std::make_shared<PayDataForPurchaseShop>();
    pay->ProductId = "com.deckhand.candy60";
    pay->ProductName = "一小袋糖果";
    pay->BindId = 1;
    return pay;
}

class SDKManagerTest : public SdkFixture {
  protected:
    void SetUp() override {
        SdkFixture::SetUp();
        Listen();
    }

    void Listen() {
        SignalFactory::Create<SDKManager::PayCompleteSignal>().AddListener(
            Handler<int32_t>([this](int32_t code) { signals.push_back(code); }));
        TesselSDKEngine::OnPayComplete().Append(Handler<int32_t, std::string>(
            [this](int32_t, std::string json) { orderTexts.push_back(json); }));
        SDKManager::Instance().OnPayCompleteCallBack.Append(
            Handler<int32_t>([this](int32_t code) { callbacks.push_back(code); }));
    }

    // A new run of the game on the same device (its preferences kept), as the launch sets it up.
    void Relaunch() {
        RestartEngine();
        Engine().SetWallClockBase(double(kServerClock));
        auto& config = ConfigManager::Instance();
        config.Init();
        config.SetIsEditorRead(true);
        config.SetFilePath((SourceDir() / "demo").string());
        Proto::mServerList()["Server_game"] = server.BaseUrl();
        Engine().AddFrameHook(engine::FrameHook::BeforeUpdate,
                              [] { TaskManager::Instance().Update(); });
        Listen();
    }

    // Pays and steps until the SDK's result arrived.
    bool PayAndAwaitResult(const std::shared_ptr<PayData>& pay) {
        SDKManager::Instance().Pay(pay);
        return AwaitLibrary([&] { return !callbacks.empty(); });
    }

    std::vector<int32_t> signals, callbacks;
    std::vector<std::string> orderTexts;
};

TEST_F(SDKManagerTest, ARealMoneyPaymentIsRecordedCheckedAfterTwoSecondsAndGrantsTheCandy) {
    ASSERT_TRUE(LogInThroughSdk());
    const int32_t before = Candy();
    ASSERT_TRUE(PayAndAwaitResult(CandyPack()));
    EXPECT_EQ(callbacks, std::vector<int32_t>{0});
    ASSERT_EQ(RecordUnFinishOrder::Instance().orders.size(), 1u);
    const UnFinishOrder order = *RecordUnFinishOrder::Instance().unFinishOrders.begin()->second;
    EXPECT_EQ(order.PurchaseShopId, 1);
    EXPECT_FALSE(engine::Preferences::HasKey(SDKManager::Prefs_WillPay));

    StepSeconds(1.9);
    EXPECT_TRUE(signals.empty());  // the first check waits two seconds
    ASSERT_TRUE(StepUntil([&] { return !signals.empty(); }, 5));
    EXPECT_EQ(signals, std::vector<int32_t>{0});
    EXPECT_EQ(Candy(), before + 60);
    EXPECT_EQ(SDKManager::Instance().isWaitForNextPay, 0);
    EXPECT_TRUE(RecordUnFinishOrder::Instance().unFinishOrders.empty());

    // The SDK was asked for 600 fen with the shop entry in the extra text; the order text came
    // back with the game center's order id.
    const auto answer = nlohmann::json::parse(orderTexts.at(0));
    EXPECT_EQ(answer["price"], 600);
    EXPECT_EQ(answer["extra"], R"({"extra":"-1"})");
    EXPECT_EQ(answer["order_id"], order.OrderId);
}

TEST_F(SDKManagerTest, ASecondPaymentWithinSixtySecondsOfASuccessDoesNothing) {
    ASSERT_TRUE(LogInThroughSdk());
    Settings::Instance().Set("sdkStubFailure", "silent");  // the first order stays unconfirmed...
    SDKManager& sdk = SDKManager::Instance();
    sdk.onRealPay(CandyPack());
    sdk.OnPayComplete(0, R"({"order_id":"unknown-order","product_id":"com.deckhand.candy60"})");
    RecordUnFinishOrder::Instance().RemoveUnFinishOrder("unknown-order");  // ...but left the record

    sdk.Pay(CandyPack());
    EXPECT_FALSE(sdk.isPaying);
    StepSeconds(59);
    sdk.Pay(CandyPack());
    EXPECT_FALSE(sdk.isPaying);
    StepSeconds(1.1);
    sdk.Pay(CandyPack());
    EXPECT_TRUE(sdk.isPaying);
}

TEST_F(SDKManagerTest, AnUnfinishedOrderBlocksPayments) {
    ASSERT_TRUE(LogInThroughSdk());
    RecordUnFinishOrder::Instance().AddUnFinishOrder("paid-before",
                                                     101);  // its potion has not arrived
    SDKManager::Instance().Pay(CandyPack());
    EXPECT_FALSE(SDKManager::Instance().isPaying);
}

TEST_F(SDKManagerTest, AFailedOrCancelledPaymentDispatchesFailureAndRecordsNothing) {
    ASSERT_TRUE(LogInThroughSdk());
    for (const char* mode : {"pay", "payCancel"}) {
        SCOPED_TRACE(mode);
        signals.clear();
        callbacks.clear();
        Settings::Instance().Set("sdkStubFailure", mode);
        ASSERT_TRUE(PayAndAwaitResult(CandyPack()));
        EXPECT_NE(callbacks[0], 0);
        EXPECT_EQ(signals, std::vector<int32_t>{1});
        EXPECT_TRUE(RecordUnFinishOrder::Instance().orders.empty());
        EXPECT_FALSE(SDKManager::Instance().isPaying);
    }
}

TEST_F(SDKManagerTest, AnUnreadableFailureResultTakesTheFailurePath) {
    SDKManager::Instance().OnPayComplete(2, "not json");
    EXPECT_EQ(signals, std::vector<int32_t>{1});
    EXPECT_EQ(callbacks, std::vector<int32_t>{2});
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "支付返回参数错误：Json:not json Error:"), 1u);
}

TEST_F(SDKManagerTest, ASuccessForNoStartedPaymentChecksTheSessionAfterTwoSeconds) {
    ASSERT_TRUE(LogInThroughSdk());
    SDKManager::Instance().OnPayComplete(0, R"({"order_id":"x","product_id":"not-started"})");
    EXPECT_TRUE(RecordUnFinishOrder::Instance().orders.empty());
    const int sent = requests;
    StepSeconds(1.9);
    EXPECT_EQ(requests, sent);
    ASSERT_TRUE(StepUntil([&] { return !signals.empty(); }, 5));
    EXPECT_EQ(signals, std::vector<int32_t>{0});
}

TEST_F(SDKManagerTest, AnUnconfirmedOrderIsCheckedAgainEveryTenSeconds) {
    ASSERT_TRUE(LogInThroughSdk());
    SDKManager& sdk = SDKManager::Instance();
    Settings::Instance().Set("sdkStubFailure", "silent");  // the SDK's answer is ours
    sdk.onRealPay(CandyPack());
    sdk.OnPayComplete(0, R"({"order_id":"never-paid","product_id":"com.deckhand.candy60"})");
    // The record is looked up each time: a reload of the stored records replaces the objects.
    auto retries = [] {
        UnFinishOrder* order = RecordUnFinishOrder::Instance().GetOrder("never-paid");
        return order ? order->RetryCount : -1;
    };
    ASSERT_EQ(retries(), 0);
    StepSeconds(1.9);
    EXPECT_EQ(retries(), 0);
    StepSeconds(0.2);
    EXPECT_EQ(retries(), 1);
    StepUntil([] { return false; }, 0.3);  // the refusal arrives
    StepSeconds(9);
    EXPECT_EQ(retries(), 1);
    StepSeconds(1.5);
    EXPECT_EQ(retries(), 2);
    EXPECT_TRUE(signals.empty());
}

TEST_F(SDKManagerTest, ResumingWhilePayingChecksTheSessionOnceAfterFifteenSeconds) {
    ASSERT_TRUE(LogInThroughSdk());
    Settings::Instance().Set("sdkStubFailure", "silent");  // the answer never comes
    SDKManager& sdk = SDKManager::Instance();
    sdk.Pay(CandyPack());
    ASSERT_TRUE(sdk.isPaying);
    int checks = 0;
    auto check = SDKManager::links.checkSession;
    SDKManager::links.checkSession = [&](std::function<void()> ok, std::function<void()> failed) {
        ++checks;
        check(std::move(ok), std::move(failed));
    };
    auto& pause = SignalFactory::Create<ApplicationPauseSignal>();
    for (int i = 0; i < 3; ++i) {
        pause.Dispatch(true);
        pause.Dispatch(false);
        StepSeconds(1);
    }
    StepSeconds(11.5);
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(sdk.isDelayCheckPay);
    ASSERT_TRUE(StepUntil([&] { return checks > 0 && !sdk.isCheckSession; }, 5));
    StepSeconds(20);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(sdk.isPaying);
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "Failed to CheckSession"));
}

TEST_F(SDKManagerTest, AFailedInitialisationKeepsTheStartUpWaiting) {
    Settings::Instance().Set("sdkStubFailure", "init");
    EXPECT_FALSE(InitSdk());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Init Failed"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "OnInitComplete:1"));
}

TEST_F(SDKManagerTest, AFailedLoginKeepsTheStartUpWaiting) {
    Settings::Instance().Set("sdkStubFailure", "login");
    EXPECT_FALSE(InitSdk());
    EXPECT_TRUE(SDKManager::Instance().loginCompleteJson.empty());
}

TEST_F(SDKManagerTest, TheExtraTextNamesTheShopEntryOrTheContent) {
    PayDataForPurchaseShop shop;
    shop.BindId = 1001;
    PayDataForDLC dlc;
    dlc.dlcs = {"a", "b"};
    EXPECT_EQ(SDKManager::GetPayExtra(&shop), "-1001");
    EXPECT_EQ(SDKManager::GetPayExtra(&dlc), "ab");
    EXPECT_EQ(SDKManager::GetPayExtra(nullptr), "");
}

}  // namespace
}  // namespace dh::test

namespace dh::test {
namespace {

TEST_F(SDKManagerTest, RestoreMapsCarryThePriceInFenAndTheContent) {
    SDKManager& sdk = SDKManager::Instance();
    sdk.OpenId = "open-1";
    auto dlc = std::make_shared<PayDataForDLC>();
    dlc->ProductId = "com.deckhand.candy330";
    dlc->ProductName = "一大袋糖果";
    dlc->dlcs = {"d1", "d2"};
    using Map = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sdk.Restore(dlc, false), (Map{{"zoneId", "1"},
                                            {"productId", "com.deckhand.candy330"},
                                            {"productName", "一大袋糖果"},
                                            {"productPrice", "3000"},
                                            {"exchangeRate", "1"},
                                            {"openId", "open-1"},
                                            {"account", ""},
                                            {"charName", ""},
                                            {"serverName", ""},
                                            {"extra", "d1d2"}}));
    EXPECT_EQ(dlc->SDKCurrency, CurrencyEnum::CNY);
    EXPECT_EQ(sdk.Restore(dlc, true), (Map{{"isHistoryAsync", "1"}, {"type", "fromBase"}}));
}

TEST_F(SDKManagerTest, WillPayIsKeptWhileAPaymentIsOpen) {
    Settings::Instance().Set("sdkStubFailure", "silent");
    SDKManager& sdk = SDKManager::Instance();
    sdk.onRealPay(CandyPack());
    sdk.AlertPayInfo();
    EXPECT_EQ(engine::Preferences::GetString(SDKManager::Prefs_WillPay), "com.deckhand.candy60");
    sdk.OnPayComplete(1, R"({"order_id":"","product_id":"com.deckhand.candy60"})");
    sdk.AlertPayInfo();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AlertPayInfoTrue"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AlertPayInfoFalse"));
    sdk.OpenWebUrl("https://example.invalid/", [](bool) {});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "OpenWebUrl:https://example.invalid/"));
    EXPECT_FALSE(sdk.isOpenWebComplete);
}

// The process ended between the payment and its order check: the next run queues the stored
// order of the account once the session is valid, checks it and the candy arrives once.
TEST_F(SDKManagerTest, AnOrderPaidBeforeTheProcessEndedIsCheckedByTheNextRun) {
    ASSERT_TRUE(LogInThroughSdk());
    const int32_t before = Candy();
    ASSERT_TRUE(PayAndAwaitResult(CandyPack()));
    ASSERT_EQ(RecordUnFinishOrder::Instance().orders.size(), 1u);
    const std::string paid = RecordUnFinishOrder::Instance().orders[0];
    // Another account's order stays stored and unchecked.
    UnFinishOrder foreign;
    foreign.UId = Login().LoginData().UId + 1;
    foreign.OrderId = "other-account-order";
    foreign.PurchaseShopId = 1;
    RecordUnFinishOrder::Instance().unFinishOrders[foreign.OrderId] =
        std::make_unique<UnFinishOrder>(foreign);
    RecordUnFinishOrder::Instance().Save();

    Relaunch();
    ASSERT_TRUE(LogInThroughSdk());
    EXPECT_EQ(Candy(), before);  // paid, not granted yet
    Step();
    EXPECT_EQ(RecordUnFinishOrder::Instance().orders, std::vector<std::string>{paid});
    Settings::Instance().Set("sdkStubFailure", "silent");  // a started payment ends here
    SDKManager& sdk = SDKManager::Instance();
    sdk.Pay(CandyPack());
    EXPECT_FALSE(sdk.isPaying);  // the stored order holds the candy back, unconfirmed
    StepSeconds(1.9);
    EXPECT_TRUE(signals.empty());  // checked two seconds after the session became valid
    ASSERT_TRUE(StepUntil([&] { return !signals.empty(); }, 5));
    sdk.Pay(CandyPack());
    EXPECT_TRUE(sdk.isPaying);
    StepSeconds(30);
    EXPECT_EQ(signals, std::vector<int32_t>{0});
    EXPECT_EQ(Candy(), before + 60);
    EXPECT_EQ(RecordUnFinishOrder::Instance().GetOrder(paid), nullptr);
    ASSERT_EQ(RecordUnFinishOrder::Instance().unFinishOrders.size(), 1u);
    EXPECT_EQ(RecordUnFinishOrder::Instance().unFinishOrders.begin()->first, foreign.OrderId);
    EXPECT_EQ(RecordUnFinishOrder::Instance().unFinishOrders.begin()->second->RetryCount, 0);
}

// Three payments whose results and checks overlap. A new result postpones the pending check
// (the newest order goes first), no check goes out while one is out (the service client would
// drop it), and every order gets its turn: each is checked once and its candy arrives.
TEST_F(SDKManagerTest, OverlappingOrdersAreCheckedOneAtATimeAndEachOnce) {
    ASSERT_TRUE(LogInThroughSdk());
    Settings::Instance().Set("sdkStubFailure", "silent");  // the SDK's answers are ours
    struct Check {
        std::string orderId;
        std::function<void()> success, failed;
    };
    std::vector<Check> sent;  // held until the test lets the service answer them
    const auto serviceCheck = SDKManager::links.checkOrdId;
    SDKManager::links.checkOrdId = [&](const std::string& id, std::function<void()> success,
                                       std::function<void()> failed) {
        sent.push_back({id, std::move(success), std::move(failed)});
    };
    const auto answer = [&](size_t index) {
        const Check& check = sent.at(index);
        serviceCheck(check.orderId, check.success, check.failed);
        return StepUntil([&] { return signals.size() == index + 1; }, 5);
    };
    SDKManager& sdk = SDKManager::Instance();
    const int32_t before = Candy();
    const auto paid = [&] {
        const std::string id = service->Store().AddPaidOrder(Login().LoginData().UId, 1);
        sdk.onRealPay(CandyPack());  // past the gate, as if started before the earlier result
        sdk.OnPayComplete(0, R"({"order_id":")" + id + R"(","product_id":"com.deckhand.candy60"})");
        return id;
    };

    const std::string a = paid();
    StepSeconds(1);
    const std::string b = paid();
    StepSeconds(2.1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].orderId, b);
    const std::string c = paid();
    StepSeconds(5);
    EXPECT_EQ(sent.size(), 1u);  // b's check is still out

    ASSERT_TRUE(answer(0));
    StepSeconds(2.1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].orderId, c);
    ASSERT_TRUE(answer(1));
    StepSeconds(2.1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].orderId, a);
    ASSERT_TRUE(answer(2));
    StepSeconds(30);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(signals, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Candy(), before + 180);
    EXPECT_TRUE(RecordUnFinishOrder::Instance().unFinishOrders.empty());
}

}  // namespace
}  // namespace dh::test

namespace dh::test {
namespace {

// A script's own order check is out (its answer held by the service) when the manager's check
// is due: the service client drops the manager's check, which shares its request sign, without
// a callback. After the guard time it counts as failed, and the check 10 s later brings the
// candy.
TEST_F(SDKManagerTest, ACheckTheServiceClientDroppedCountsAsFailedAfterTheGuardTime) {
    ASSERT_TRUE(LogInThroughSdk());
    const int32_t before = Candy();
    server.SetInterceptor([](const devserver::Request& request) {
        return request.body.find("held-order") != std::string::npos
                   ? devserver::Interception::HoldAfter(0)
                   : devserver::Interception::Pass();
    });
    ASSERT_TRUE(PayAndAwaitResult(CandyPack()));
    const std::string paid = RecordUnFinishOrder::Instance().orders.at(0);
    Counter script;
    Login().Call_CheckOrdId(script.Success(), script.Failed(), {"held-order"});
    StepSeconds(2.1);
    ASSERT_EQ(RecordUnFinishOrder::Instance().GetOrder(paid)->RetryCount, 1);  // taken, dropped
    // Released once the service holds it; the script's check then fails.
    ASSERT_TRUE(StepUntil(
        [&] {
            server.ReleaseHeld();
            return script.Done();
        },
        5));
    EXPECT_EQ(script.failed, 1);

    const char* unanswered = "Order check unanswered after 30 s, counted as failed";
    ASSERT_TRUE(StepUntil([&] { return log.Contains(LogLevel::Warning, unanswered); },
                          SDKManager::CheckAnswerTimeout + 1));
    StepSeconds(9.5);
    EXPECT_TRUE(signals.empty());
    EXPECT_EQ(RecordUnFinishOrder::Instance().GetOrder(paid)->RetryCount, 1);
    ASSERT_TRUE(StepUntil([&] { return !signals.empty(); }, 5));
    EXPECT_EQ(signals, std::vector<int32_t>{0});
    EXPECT_EQ(Candy(), before + 60);
    EXPECT_EQ(RecordUnFinishOrder::Instance().GetOrder(paid), nullptr);
}

}  // namespace
}  // namespace dh::test
