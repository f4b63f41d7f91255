// The buy dialog and the candy shop from the demo's templates, answered with scripted pointer
// input: the pack offered for a shortfall, the real-money payment through the stand-in SDK, the
// order check that brings the candy and the automatic purchase after it.
#include <gtest/gtest.h>

#include "engine/net/Texture2D.h"
#include "engine/ui/UiRenderer.h"
#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/ShopPlayerInfo.h"
#include "shop/ClickNormalItemSignal.h"
#include "shop/PurchaseCandyBuyPanel.h"
#include "shop/PurchaseCandyItemCandy.h"
#include "shop/PurchaseManager.h"
#include "shop/RecordUnFinishOrder.h"
#include "shop/ShowMessagePvPBuy.h"
#include "shop/tests/ShopFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// Candy packs of 10, 20, 20 (the second cheaper), a hidden 40, a 45 that is no pack, 60, and a
// 100 without product id or price; the potion costs 30 candy.
constexpr const char* kPackTable =
    "商品ID;名称;兑换;道具ID;数量;归属;现价;原价;赠送糖果;糖果数;描述;商店图标;详情图标;奖励提示;"
    "奖励图标;商品编号;隐藏;标签;货架;位置;推荐;折扣推荐;新品;PvP类型;双端\n"
    "Id;Name;Exchange;GameItem_ID;Givings;OwnerType;NewPrice;PCPriceShow;CandyReward;CandyNum;"
    "ItemDesc;ShopIcon;DetIcon;RewardTips;RewardIcon;ProductId;IsIgnore;TagId;ShelfType;"
    "ShelfIndex;PreRecommend;OnSalePreRecommend;isNew;PvPType;BothSell\n"
    "11;十颗糖果;;1;10;-1;;0,100;0;10;;shop_candy_s;;;;com.t.c10;0;1;1;1;0;0;0;1;1\n"
    "12;二十颗糖果;;1;20;-1;;0,200;0;20;;shop_candy_s;;;;com.t.c20a;0;1;1;2;0;0;0;1;1\n"
    "13;又二十颗;;1;20;-1;;0,190;0;20;;shop_candy_s;;;;com.t.c20b;0;1;1;3;0;0;0;1;1\n"
    "15;藏起的四十;;1;40;-1;;0,400;0;40;;shop_candy_s;;;;com.t.c40;1;1;1;4;0;0;0;1;1\n"
    "16;不是糖果包;;1;45;3;;0,450;0;45;;;;;;com.t.c45;0;1;1;5;0;0;0;1;1\n"
    "14;六十颗糖果;;1;60;-1;;0,600;0;60;;shop_candy_s;;;;com.t.c60;0;1;1;6;0;0;0;1;1\n"
    "17;坏糖果包;;1;100;-1;;;0;100;;;;;;;0;1;1;7;0;0;0;1;1\n"
    "101;体力药水;;1001;1;3;;1,30;0;0;;;;;;;0;2;2;1;0;0;0;1;0\n";

class PurchaseDialogTest : public ShopFixture {
  protected:
    void SetUp() override {
        ShopFixture::SetUp();
        SignalFactory::Create<SDKManager::PayCompleteSignal>().AddListener(
            Handler<int32_t>([this](int32_t code) { paySignals.push_back(code); }));
        TesselSDKEngine::OnPayComplete().Append(
            Handler<int32_t, std::string>([this](int32_t, std::string) { ++sdkResults; }));
    }

    // Opens the buy dialog for `amount` of the potion and steps until it is shown.
    ShowMessagePvPBuy* Open(int32_t amount) {
        PurchaseManager::Instance().OpenAutoBuyView(
            1001, amount, [this](int32_t ret, PurchaseShopData* entry) {
                completions.push_back({ret, entry ? entry->Id : 0});
            });
        auto& panels = UIPanelManager::Instance();
        EXPECT_TRUE(StepUntil([&] { return panels.GetShowUI(UIPanelEnum::ShowMessagePvPBuy); }));
        return dynamic_cast<ShowMessagePvPBuy*>(panels.GetUI(UIPanelEnum::ShowMessagePvPBuy));
    }

    static std::string Label(ShowMessagePvPBuy& view, const char* button) {
        return view.GetTransform()
            .Find(std::string(button) + "/Text")
            ->GetGameObject()
            .GetComponent<engine::Text>()
            ->GetText();
    }

    int PurchaseRequests() {
        int n = 0;
        for (const std::string& body : Bodies())
            n += body.find("buyItemFormShop") != std::string::npos;
        return n;
    }

    std::vector<int32_t> paySignals;
    std::vector<std::pair<int32_t, int32_t>> completions;
    int sdkResults = 0;
};

TEST_F(PurchaseDialogTest, TheSmallestCoveringPackIsOfferedForWhatTheAmountStillNeeds) {
    UseShopTable(kPackTable);
    StartPanels();
    SetCandy(12);
    ShowMessagePvPBuy* view = Open(1);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->NeedBuyCandy(), nullptr);
    EXPECT_EQ(view->NeedBuyCandy()->Id, 12);  // 30 - 12 = 18: the first pack of 20
    EXPECT_EQ(view->TargetShopData()->Id, 101);
    EXPECT_EQ(view->ContentText()->GetText(),
              "还需18糖果即可获得<color=#D7982A>体力药水</color>，是否立即购买20糖果？");
    EXPECT_EQ(view->ContentText()->Alignment(), engine::TextAnchor::MiddleLeft);
    EXPECT_EQ(Label(*view, ShowMessageResize::kCancelPath), "2元");
    EXPECT_EQ(Label(*view, ShowMessageResize::kSurePath), "其他金额");
    EXPECT_EQ(view->autoBuyLabel->GetText(), "充值后自动购买");

    // The price of the wanted amount counts, not one unit's: 3 × 30 - 50 = 40 is covered by
    // the 60 pack (the hidden 40 and the 45 that is no pack are skipped).
    SetCandy(50);
    view->ShowBuyItem(1001, 3);
    ASSERT_NE(view->NeedBuyCandy(), nullptr);
    EXPECT_EQ(view->NeedBuyCandy()->Id, 14);
    EXPECT_EQ(view->BuyTargetCount(), 3);
    EXPECT_EQ(view->ContentText()->GetText(),
              "还需40糖果即可获得<color=#D7982A>体力药水</color>，是否立即购买60糖果？");

    // The store's price text wins over the table price.
    PurchaseUtils::SetSkuCache({{"com.t.c60", {{"price", "CNY 5.50"}}}});
    view->ShowBuyItem(1001, 3);
    EXPECT_EQ(Label(*view, ShowMessageResize::kCancelPath), " 5.50元");

    // Nothing missing: no pack, the text stays.
    view->SetContent("unchanged");
    SetCandy(100);
    view->ShowBuyItem(1001, 3);
    EXPECT_EQ(view->NeedBuyCandy(), nullptr);
    EXPECT_EQ(view->ContentText()->GetText(), "unchanged");

    // No pack large enough for 4 × 30 without candy: no pack, the text stays.
    SetCandy(0);
    view->ShowBuyItem(1001, 4);
    EXPECT_EQ(view->NeedBuyCandy(), nullptr);
    EXPECT_EQ(view->ContentText()->GetText(), "unchanged");

    // The corner close hides the dialog, which forgets the purchase.
    ClickOn(view->GetTransform(), ShowMessagePvPBuy::kRTCloseBtnPath);
    EXPECT_FALSE(view->isActive);
    EXPECT_EQ(view->TargetShopData(), nullptr);
    EXPECT_EQ(view->BuyTargetCount(), 1);
    EXPECT_TRUE(completions.empty());
}

TEST_F(PurchaseDialogTest, APackWithoutProductOrPriceIsNeverPaidFor) {
    UseShopTable(kPackTable);
    StartPanels();
    SetCandy(0);
    ShowMessagePvPBuy* view = Open(3);  // 90 missing: only the broken 100 pack covers it
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->NeedBuyCandy(), nullptr);
    EXPECT_EQ(view->NeedBuyCandy()->Id, 17);
    ClickOn(view->GetTransform(), ShowMessageResize::kCancelPath);
    EXPECT_FALSE(SDKManager::Instance().isPaying);
    EXPECT_TRUE(SDKManager::Instance().tempPayDataCache.empty());
    EXPECT_TRUE(view->BuyComplete());
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "PvPBuy 商品配置有误（缺少商品编号或价格），未发起支付 ShopId:17"));
}

TEST_F(PurchaseDialogTest, APaidPackIsCheckedAndTheItemBoughtHalfASecondLater) {
    StartPanels();
    ASSERT_TRUE(LogInThroughSdk());
    ASSERT_EQ(LoginDataExtension::GetCandyNum(), 100);
    ShowMessagePvPBuy* view = Open(4);  // 4 × 30 - 100 = 20: the 60-candy bag
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->NeedBuyCandy(), nullptr);
    EXPECT_EQ(view->NeedBuyCandy()->ProductId, "com.deckhand.candy60");
    EXPECT_EQ(Label(*view, ShowMessageResize::kCancelPath), "6元");

    ClickOn(view->GetTransform(), ShowMessageResize::kCancelPath);
    EXPECT_FALSE(view->BuyComplete());
    ClickOn(view->GetTransform(), ShowMessageResize::kCancelPath);  // while paying: nothing
    ASSERT_TRUE(AwaitLibrary([&] { return sdkResults > 0; }));
    ASSERT_TRUE(StepUntil([&] { return !paySignals.empty(); }, 5));
    EXPECT_EQ(paySignals, std::vector<int32_t>{0});
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 160);
    EXPECT_TRUE(view->isActive);  // the dialog waits for the item

    StepSeconds(0.45);
    EXPECT_EQ(PurchaseRequests(), 0);
    ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }, 5));
    EXPECT_EQ(completions, (std::vector<std::pair<int32_t, int32_t>>{{0, 101}}));
    EXPECT_EQ(PurchaseRequests(), 1);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 40);
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1001)->Num(), 4);
    EXPECT_FALSE(view->isActive);
    EXPECT_TRUE(view->BuyComplete());
    StepSeconds(1);
    EXPECT_EQ(sdkResults, 1);  // the second click paid nothing
    EXPECT_EQ(PurchaseRequests(), 1);
}

// Confirmations that are not the dialog's own payment's: an order paid in an earlier run
// (checked two seconds after the login) and a candy purchase made elsewhere while the dialog's
// pack is on its way. Neither starts the item's purchase nor closes the dialog; the dialog's own
// confirmation does, with the candy of its own pack.
TEST_F(PurchaseDialogTest, OnlyTheDialogsOwnPaymentStartsTheItemsPurchase) {
    // The earlier run: the candy bag was paid, the process ended before its check.
    ASSERT_TRUE(LogInThroughSdk());
    const std::string earlier = service->Store().AddPaidOrder(Login().LoginData().UId, 1);
    RecordUnFinishOrder::Instance().AddUnFinishOrder(earlier, 1);  // stored at once
    RestartEngine();
    Engine().SetWallClockBase(double(kServerClock));
    auto& config = ConfigManager::Instance();
    config.Init();
    config.SetIsEditorRead(true);
    config.SetFilePath((SourceDir() / "demo").string());
    Engine().AddFrameHook(engine::FrameHook::BeforeUpdate,
                          [] { TaskManager::Instance().Update(); });
    SignalFactory::Create<SDKManager::PayCompleteSignal>().AddListener(
        Handler<int32_t>([this](int32_t code) { paySignals.push_back(code); }));
    TesselSDKEngine::OnPayComplete().Append(
        Handler<int32_t, std::string>([this](int32_t, std::string) { ++sdkResults; }));

    StartPanels();
    ASSERT_TRUE(LogInThroughSdk());
    ShowMessagePvPBuy* view = Open(4);  // 4 × 30 - 100 = 20: the 60-candy bag
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !paySignals.empty(); }, 5));  // the earlier order
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 160);
    StepSeconds(1);
    EXPECT_EQ(PurchaseRequests(), 0);
    EXPECT_TRUE(view->isActive);
    ASSERT_NE(view->NeedBuyCandy(), nullptr);

    ClickOn(view->GetTransform(), ShowMessageResize::kCancelPath);
    ASSERT_TRUE(AwaitLibrary([&] { return sdkResults > 0; }));
    PurchaseShopData* potion = ConfigManager::Instance().GetPurchaseShopConfigById(101);
    int elsewhere = -1;
    PurchaseManager::Instance().PurchaseByCandy_PVP(
        potion, 1, [&](int32_t ret, PurchaseShopData*) { elsewhere = ret; });
    ASSERT_TRUE(StepUntil([&] { return elsewhere >= 0; }, 1));
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 130);
    StepSeconds(0.6);  // still before the pack's check, two seconds after its payment
    EXPECT_EQ(PurchaseRequests(), 1);
    EXPECT_FALSE(view->BuyComplete());

    ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }, 5));  // the pack, then the item
    EXPECT_EQ(completions, (std::vector<std::pair<int32_t, int32_t>>{{0, 101}}));
    EXPECT_EQ(PurchaseRequests(), 2);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 70);  // 130 + 60 - 120
    EXPECT_EQ(GameItemMgr::Instance().GetItem(1001)->Num(), 5);
    EXPECT_FALSE(view->isActive);
}

TEST_F(PurchaseDialogTest, AFailedPaymentHidesTheDialogWithoutCallingBack) {
    StartPanels();
    ASSERT_TRUE(LogInThroughSdk());
    ShowMessagePvPBuy* view = Open(4);
    ASSERT_NE(view, nullptr);
    Settings::Instance().Set("sdkStubFailure", "pay");
    ClickOn(view->GetTransform(), ShowMessageResize::kCancelPath);
    ASSERT_TRUE(AwaitLibrary([&] { return !paySignals.empty(); }));
    EXPECT_EQ(paySignals, std::vector<int32_t>{1});
    EXPECT_FALSE(view->isActive);
    EXPECT_TRUE(view->BuyComplete());
    StepSeconds(1);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(PurchaseRequests(), 0);
}

// The SDK manager refuses a payment while an earlier order is unfinished: no outcome will
// come, so the dialog's button stays usable instead of waiting for ever.
TEST_F(PurchaseDialogTest, APaymentTheSdkManagerRefusesLeavesTheButtonUsable) {
    StartPanels();
    ASSERT_TRUE(LogInThroughSdk());
    RecordUnFinishOrder::Instance().AddUnFinishOrder("paid-before", 101);  // no potion yet
    ShowMessagePvPBuy* view = Open(4);
    ASSERT_NE(view, nullptr);
    ClickOn(view->GetTransform(), ShowMessageResize::kCancelPath);
    EXPECT_FALSE(SDKManager::Instance().isPaying);
    EXPECT_TRUE(view->BuyComplete());
    EXPECT_TRUE(view->isActive);
}

TEST_F(PurchaseDialogTest, WithAutoBuyOffTheDialogClosesWithoutBuyingTheItem) {
    StartPanels();
    ASSERT_TRUE(LogInThroughSdk());
    ShowMessagePvPBuy* view = Open(4);
    ASSERT_NE(view, nullptr);
    ClickOn(view->GetTransform(), ShowMessagePvPBuy::kAutoBuyTogglePath);
    EXPECT_FALSE(view->IsAutoBuy());
    ClickOn(view->GetTransform(), ShowMessageResize::kCancelPath);
    ASSERT_TRUE(AwaitLibrary([&] { return sdkResults > 0; }));
    ASSERT_TRUE(StepUntil([&] { return !paySignals.empty(); }, 5));
    EXPECT_FALSE(view->isActive);
    StepSeconds(1);
    EXPECT_EQ(PurchaseRequests(), 0);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 160);
}

// A pack picked elsewhere (ClickNormalItemSignal) becomes the offered one and is paid for; its
// outcome closes the candy shop, and with the shop closed the dialog hides after the purchase.
TEST_F(PurchaseDialogTest, APackPickedElsewhereIsPaidAndItsOutcomeClosesTheCandyShop) {
    StartPanels();
    ASSERT_TRUE(LogInThroughSdk());
    ShowMessagePvPBuy* view = Open(4);
    ASSERT_NE(view, nullptr);
    ClickOn(view->GetTransform(), ShowMessageResize::kSurePath);
    PurchaseCandyBuyPanel* shop = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        shop = dynamic_cast<PurchaseCandyBuyPanel*>(
            UIPanelManager::Instance().GetShowUI(UIPanelEnum::PurchaseCandyBuyPanel));
        return shop && shop->CandyItems().size() == 3;
    }));
    PurchaseShopData* big = ConfigManager::Instance().GetPurchaseShopConfigById(2);
    SignalFactory::Create<ClickNormalItemSignal>().Dispatch(big);
    EXPECT_EQ(view->NeedBuyCandy(), big);
    EXPECT_FALSE(view->BuyComplete());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "PvPBuy 点击购买糖果：一大袋糖果"));
    ASSERT_TRUE(AwaitLibrary([&] { return sdkResults > 0; }));
    ASSERT_TRUE(StepUntil([&] { return !paySignals.empty(); }, 5));
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 430);
    EXPECT_FALSE(shop->isActive);
    ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }, 5));
    EXPECT_EQ(completions, (std::vector<std::pair<int32_t, int32_t>>{{0, 101}}));
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 310);
    EXPECT_FALSE(view->isActive);
}

// A pack bought from the candy shop opened over the dialog is followed by the dialog: its
// confirmation closes the shop and buys the item.
TEST_F(PurchaseDialogTest, APackBoughtInTheCandyShopOverTheDialogBuysTheItem) {
    StartPanels();
    ASSERT_TRUE(LogInThroughSdk());
    ShowMessagePvPBuy* view = Open(4);
    ASSERT_NE(view, nullptr);
    ClickOn(view->GetTransform(), ShowMessageResize::kSurePath);
    PurchaseCandyBuyPanel* shop = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        shop = dynamic_cast<PurchaseCandyBuyPanel*>(
            UIPanelManager::Instance().GetShowUI(UIPanelEnum::PurchaseCandyBuyPanel));
        return shop && shop->CandyItems().size() == 3;
    }));
    ClickOn(shop->CandyItems()[0]->GetTransform(), PurchaseCandyItemCandy::kBuyBtnPath);
    ASSERT_TRUE(AwaitLibrary([&] { return sdkResults > 0; }));
    ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }, 5));
    EXPECT_EQ(completions, (std::vector<std::pair<int32_t, int32_t>>{{0, 101}}));
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 40);  // 100 + 60 - 120
    EXPECT_FALSE(shop->isActive);
    EXPECT_FALSE(view->isActive);
}

TEST_F(PurchaseDialogTest, ADeviceOnlyAccountPaysFromNeitherPanel) {
    StartPanels();
    ASSERT_TRUE(DeviceLogin());
    // The service lists the device as the account's only binding.
    Login().LoginData().BindFrom = {SDKManager::DeviceMode};
    ASSERT_TRUE(ShowMessagePvPBuy::IsNeedBind());
    ShowMessagePvPBuy* view = Open(4);
    ASSERT_NE(view, nullptr);
    ClickOn(view->GetTransform(), ShowMessageResize::kCancelPath);
    EXPECT_TRUE(SDKManager::Instance().tempPayDataCache.empty());

    // "其他金额" opens the candy shop over the dialog, one item per candy pack.
    ClickOn(view->GetTransform(), ShowMessageResize::kSurePath);
    auto& panels = UIPanelManager::Instance();
    PurchaseCandyBuyPanel* shop = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        shop = dynamic_cast<PurchaseCandyBuyPanel*>(
            panels.GetShowUI(UIPanelEnum::PurchaseCandyBuyPanel));
        return shop && shop->CandyItems().size() == 3;
    }));
    EXPECT_TRUE(view->isActive);
    EXPECT_EQ(shop->titleText->GetText(), "糖果充值");
    EXPECT_EQ(shop->candyNumText->GetText(), "100");
    PurchaseCandyItemCandy* first = shop->CandyItems()[0].Get();
    EXPECT_EQ(first->titleText->GetText(), "一小袋糖果");
    EXPECT_EQ(first->exchangeNumText->GetText(), "60");
    EXPECT_EQ(first->exchangeUnitText->GetText(), "粒");
    EXPECT_FALSE(first->firstChargeObj->ActiveSelf());
    ClickOn(first->GetTransform(), PurchaseCandyItemCandy::kBuyBtnPath);
    EXPECT_TRUE(SDKManager::Instance().tempPayDataCache.empty());
    EXPECT_FALSE(SDKManager::Instance().isPaying);
}

TEST_F(PurchaseDialogTest, TheCandyShopListsThePacksWithPricesIconsAndTheCandyHeld) {
    StartPanels();
    ShopPlayerInfo::Wire();  // prices in the player's language
    UserInfo::Instance().SetLangue(UserInfo::Language_CN);
    SetCandy(42);
    UIPanelManager::Instance().Show(UIPanelEnum::PurchaseCandyBuyPanel);
    PurchaseCandyBuyPanel* shop = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        shop = dynamic_cast<PurchaseCandyBuyPanel*>(
            UIPanelManager::Instance().GetShowUI(UIPanelEnum::PurchaseCandyBuyPanel));
        return shop && shop->CandyItems().size() == 3 &&
               shop->CandyItems()[2]->iconImage->GetSprite() != nullptr;
    }));
    EXPECT_EQ(shop->titleText->FontSize(), 50);
    EXPECT_EQ(shop->candyNumText->GetText(), "42");
    std::vector<std::string> prices;
    for (const auto& item : shop->CandyItems()) prices.push_back(item->costNeedText->GetText());
    EXPECT_EQ(prices, (std::vector<std::string>{"6元", "30元", "48元"}));
    SetCandy(50);  // the count follows the item store
    EXPECT_EQ(shop->candyNumText->GetText(), "50");

    PurchaseCandyItemCandy* big = shop->CandyItems()[1].Get();
    big->ReceiveSkuInfo({{"com.deckhand.candy330", {{"price", "CNY30.00"}}}});
    EXPECT_EQ(big->costNeedText->GetText(), "30.00元");
    UserInfo::Instance().SetLangue(UserInfo::Language_EN);
    big->ReceiveSkuInfo({{"com.deckhand.candy330", {{"price", "CNY30.00"}}}});
    EXPECT_EQ(big->costNeedText->GetText(), "CNY30.00");

    // The close button hides the panel, unless a close action takes its place once.
    int closes = 0;
    shop->SetCloseAction([&] { ++closes; });
    ClickOn(shop->GetTransform(), PurchaseCandyBuyPanel::kCloseBtnPath);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(shop->isActive);
    ClickOn(shop->GetTransform(), PurchaseCandyBuyPanel::kCloseBtnPath);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(shop->isActive);

    // Shown again, the list is made anew.
    const engine::Ref<PurchaseCandyItemCandy> old = shop->CandyItems()[0];
    UIPanelManager::Instance().Show(UIPanelEnum::PurchaseCandyBuyPanel);
    ASSERT_TRUE(StepUntil([&] { return shop->CandyItems().size() == 3 && old.IsNull(); }));
}

// Pixels of `image` inside the graphic's screen rectangle that pass `match` (0xRRGGBBAA).
template <class Match>
int CountPixels(const engine::Texture2D& image, engine::Transform& root, const char* path,
                Match match) {
    const auto r = root.Find(path)->GetGameObject().GetComponent<engine::Graphic>()->ScreenRect();
    int n = 0;
    for (int y = int(r.min.y); y < int(r.max.y); ++y)
        for (int x = int(r.min.x); x < int(r.max.x); ++x) n += match(image.GetPixel(x, y));
    return n;
}

TEST_F(PurchaseDialogTest, TheDialogIsDrawnWithItsTextAndBothButtonLabels) {
    StartPanels();
    SetCandy(100);
    ShowMessagePvPBuy* view = Open(4);
    ASSERT_NE(view, nullptr);
    StepFrames(2);
    const engine::Texture2D image = engine::UiRenderer::RenderScreen();
    ASSERT_EQ(image.Width(), 1080);
    auto channel = [](uint32_t rgba, int shift) { return int((rgba >> shift) & 0xFF); };
    auto light = [&](uint32_t p) {
        return channel(p, 24) > 200 && channel(p, 16) > 200 && channel(p, 8) > 200;
    };
    auto dark = [&](uint32_t p) {
        return channel(p, 24) < 90 && channel(p, 16) < 90 && channel(p, 8) < 90;
    };
    auto gold = [&](uint32_t p) {  // #D7982A, the wanted item's name
        return std::abs(channel(p, 24) - 0xD7) < 40 && std::abs(channel(p, 16) - 0x98) < 40 &&
               channel(p, 8) < 110;
    };
    engine::Transform& root = view->GetTransform();
    EXPECT_GT(CountPixels(image, root, ShowMessageResize::kContentPath, light), 200);
    EXPECT_GT(CountPixels(image, root, ShowMessageResize::kContentPath, gold), 50);
    EXPECT_GT(CountPixels(image, root, ShowMessageResize::kSurePath, light), 50);   // 其他金额
    EXPECT_GT(CountPixels(image, root, ShowMessageResize::kCancelPath, dark), 30);  // 6元
    // A button without its label has none of the label's colour.
    view->SetCancelLang("");
    const engine::Texture2D blank = engine::UiRenderer::RenderScreen();
    EXPECT_EQ(CountPixels(blank, root, ShowMessageResize::kCancelPath, dark), 0);
}

}  // namespace
}  // namespace dh::test
