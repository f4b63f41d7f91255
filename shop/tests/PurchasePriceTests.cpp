// Currency conversion, shown prices, the store's SKU cache and the table prices in hundredths.
#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "gamecenter/tests/GameCenterFixture.h"
#include "shop/PurchasePrice.h"
#include "shop/PurchaseUtils.h"

namespace dh::test {
namespace {

using engine::LogLevel;
using engine::RuntimePlatform;
using Currency = PurchasePrice::CurrencyEnum;

using PurchasePriceTest = GameCenterFixture;

// Two rules are covered: an amount whose source is not dollars comes back unchanged, so 5 CNY to
// KRW stays 5, and the result in yuan depends on the platform, so 3.99 dollars give 24 on Android
// but 25 on IPhonePlayer and OSXPlayer.
TEST_F(PurchasePriceTest, TranslateConvertsOnlyFromDollars) {
    struct Case {
        float price;
        Currency source, to;
        RuntimePlatform platform;
        float expected;
    };
    const Case cases[] = {
        {3.99f, Currency::USD, Currency::CNY, RuntimePlatform::Android, 24},
        {3.99f, Currency::USD, Currency::CNY, RuntimePlatform::IPhonePlayer, 25},
        {3.99f, Currency::USD, Currency::CNY, RuntimePlatform::OSXPlayer, 25},
        {0.99f, Currency::USD, Currency::CNY, RuntimePlatform::IPhonePlayer, 6},
        {0.99f, Currency::USD, Currency::KRW, RuntimePlatform::Android, 1200},
        {1.5f, Currency::USD, Currency::KRW, RuntimePlatform::Android, 2400},
        {1.0f, Currency::USD, Currency::INR, RuntimePlatform::Android, 71},
        {5, Currency::CNY, Currency::KRW, RuntimePlatform::Android, 5},
        {2.5f, Currency::USD, Currency::USD, RuntimePlatform::Android, 2.5f},
    };
    for (const Case& c : cases) {
        // Translate takes no platform argument and reads the device's current one, so it must be
        // set before each call.
        engine::Device::SetPlatform(c.platform);
        EXPECT_FLOAT_EQ(PurchasePrice::Translate(c.price, c.source, c.to), c.expected)
            << c.price << " " << int(c.source) << "->" << int(c.to) << " on "
            << engine::RuntimePlatformName(c.platform);
    }
    // Set again so that the shown price does not depend on which row of the table ran last.
    engine::Device::SetPlatform(RuntimePlatform::Android);
    EXPECT_EQ(PurchasePrice::GetShowPrice(3.99f), "￥24");
    engine::Device::SetPlatform(RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(PurchasePrice::GetShowPrice(3.99f), "￥25");
}

TEST_F(PurchasePriceTest, SkuDetailsGivePricesInHundredthsAndShowTexts) {
    PurchaseUtils::SetSkuCache(
        {{"com.deckhand.candy330",
          {{"price", "CNY64.90"},
           {"price_currency_code", "CNY"},
           {"price_amount_micros", "6490000"}}},
         {"bad.micros",
          {{"price", "$1"}, {"price_currency_code", "USD"}, {"price_amount_micros", "1.5e6"}}}});
    // Filled with a marker so that the checks below prove both outputs were written.
    std::string currency = "x", price = "x";
    EXPECT_TRUE(PurchaseUtils::GetSkuCurrency("com.deckhand.candy330", currency, price));
    EXPECT_EQ(currency, "CNY");
    // The number is taken from the micros, not from the price text: 6490000 gives "649".
    EXPECT_EQ(price, "649");
    std::string text;
    EXPECT_TRUE(PurchaseUtils::TryGetProductShowText("com.deckhand.candy330", text));
    // The leading "CNY" is dropped and 元 is appended, so "CNY64.90" becomes "64.90元".
    EXPECT_EQ(text, "64.90元");

    // Micros that are not an integer are refused with a clear log, not read as a price.
    EXPECT_FALSE(PurchaseUtils::GetSkuCurrency("bad.micros", currency, price));
    // A failed lookup clears both outputs; otherwise the "CNY" and "649" of the previous call
    // would remain and could pass for this product's price.
    EXPECT_EQ(currency, "");
    EXPECT_EQ(price, "");
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "SKU bad.micros: price_amount_micros is not an integer: 1.5e6"));

    EXPECT_FALSE(PurchaseUtils::GetSkuCurrency("not.cached", currency, price));
    EXPECT_FALSE(PurchaseUtils::TryGetProductShowText("not.cached", text));
    // The text still held "64.90元" from the earlier success, so this shows that a miss clears it
    // too.
    EXPECT_EQ(text, "");
    const auto found = PurchaseUtils::GetSKUByProducts({"com.deckhand.candy330", "not.cached"});
    // Products that are not cached are left out of the result rather than returned empty. The
    // assert stops the test before begin() is dereferenced on an empty result.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->first, "com.deckhand.candy330");

    // A later delivery replaces a product's details.
    PurchaseUtils::SetSkuCache({{"com.deckhand.candy330", {{"price", "¥68"}}}});
    // The price field alone is enough for the shown text. A currency sign, unlike the "CNY" code,
    // is kept.
    EXPECT_TRUE(PurchaseUtils::TryGetProductShowText("com.deckhand.candy330", text));
    EXPECT_EQ(text, "¥68元");
}

TEST_F(PurchasePriceTest, TablePricesAreRoundedHalfUpToHundredths) {
    EXPECT_EQ(PurchaseUtils::GetPricePercent("com.deckhand.candy330", Currency::CNY), 3000);
    EXPECT_EQ(PurchaseUtils::GetPricePercent("com.deckhand.candy330", Currency::USD), 399);
    // A product that is not found gives 0, not an error.
    EXPECT_EQ(PurchaseUtils::GetPricePercent("com.deckhand.unknown", Currency::CNY), 0);
    // 0.125 is exact in binary, so times 100 it is exactly 12.5, a true half. Rounding half up
    // gives 13, where rounding half to even would give 12.
    EXPECT_EQ(PurchaseUtils::GetPriceTo100(0.125f), 13);
    EXPECT_EQ(PurchaseUtils::GetPriceTo100(6.0f), 600);
}

TEST_F(PurchasePriceTest, JumpToShopNamesTheEntryOfAnItemWithOneShopId) {
    std::vector<int32_t> jumps;
    // The listener reads the entry's Id without a null check, so it relies on the signal carrying
    // a real entry.
    SignalFactory::Create<JumpToProductSignal>().AddListener(
        Handler<PurchaseShopData*>([&](PurchaseShopData* entry) { jumps.push_back(entry->Id); }));
    PurchaseUtils::JumpToShop(1001);  // ItemId "101": the potion entry
    PurchaseUtils::JumpToShop(3001);  // three ItemId texts
    PurchaseUtils::JumpToShop(1);     // no ItemId
    PurchaseUtils::JumpToShop(424242);
    // Comparing the whole list shows that the last three calls sent no signal. No frames are
    // stepped, so the signal must arrive within JumpToShop itself.
    EXPECT_EQ(jumps, std::vector<int32_t>{101});
}

}  // namespace
}  // namespace dh::test
