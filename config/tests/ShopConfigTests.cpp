/*
 * Checks the lookups and price sums of the purchase shop table, and the price table by currency,
 * on small tables written as text. Shop parses the rows under one shared header and then runs
 * AfterParse, and the tests query the result. Platform and language come from static queries
 * shared by all shop tables, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "config/PurchaseShopConfig.h"
#include "config/PurchaseShopCurrencyPriceConfig.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// Each row below lists its ten fields in this order. "10005;;5;3;;1,10;;0;;0" is Id 10005, game
// item 5, OwnerType 3, no NewPrice, PCPriceShow 1,10, IsIgnore 0 and BothSell 0.
constexpr const char* kHeader =
    "d\nId;Exchange;GameItem_ID;OwnerType;NewPrice;PCPriceShow;ProductId;IsIgnore;TagId;BothSell\n";

class ShopConfigTest : public ConfigFixture {
  protected:
    // The queries are the process's: each test starts and ends without them.
    void SetUp() override { Unset(); }
    void TearDown() override { Unset(); }
    static void Unset() {
        PurchaseShopConfig::SetIsDesktopBuild(nullptr);
        PurchaseShopConfig::SetLanguage(nullptr);
    }

    // A parsed shop table with AfterParse run.
    static std::unique_ptr<PurchaseShopConfig> Shop(const std::string& rows) {
        auto shop = std::make_unique<PurchaseShopConfig>();
        // The rows must be in before AfterParse, which works on the parsed table.
        shop->ParsePackagedText(kHeader + rows);
        shop->AfterParse();
        return shop;
    }
};

TEST_F(ShopConfigTest, PlatformSplitOfTheGameItemMap) {
    const std::string rows =
        "10005;;5;3;;1,10;;0;;0\n10006;;6;3;;1,10;;0;;1\n2005;;7;3;;1,10;;0;;0\n";
    // With no query set the table acts as on a phone. 0 means that the item has no entry: 10005
    // has BothSell 0 and is left out, while 10006 has BothSell 1 and stays.
    auto phone = Shop(rows);
    EXPECT_EQ(phone->GetPurchaseIdByGameId(5), 0);
    EXPECT_EQ(phone->GetPurchaseIdByGameId(6), 10006);
    EXPECT_EQ(phone->GetPurchaseIdByGameId(7), 2005);

    // Set before the second table is built. The split turns round: 10005 is now mapped and 2005 is
    // not.
    PurchaseShopConfig::SetIsDesktopBuild([] { return true; });
    auto desktop = Shop(rows);
    EXPECT_EQ(desktop->GetPurchaseIdByGameId(5), 10005);
    EXPECT_EQ(desktop->GetPurchaseIdByGameId(7), 0);
}

TEST_F(ShopConfigTest, CheckTagsAndCandyItemsAndCurrency) {
    auto shop = Shop(
        "1;;5;3;;1,30;;0;12;1\n"    // check tag: never mapped, never counted
        "2;;6;3;;1,20;;0;12,3;1\n"  // an ordinary entry
        "3;;1;1;;1,40;;0;;1\n"      // game item 1 is never mapped
        "4;c;8;3;;1,50;;0;;1\n");   // a filtered item is mapped but not counted
    EXPECT_EQ(shop->GetPurchaseIdByGameId(5), 0);
    EXPECT_EQ(shop->GetPurchaseIdByGameId(6), 2);
    EXPECT_EQ(shop->GetPurchaseIdByGameId(1), 0);
    EXPECT_EQ(shop->GetPurchaseIdByGameId(8), 4);
    // The 20 of entry 2 and the 40 of entry 3, which counts although its item is not mapped. The
    // 30 of entry 1 and the 50 of entry 4 stay out.
    EXPECT_EQ(shop->GetNumWithAllCandyItem(), 20 + 40);
}

TEST_F(ShopConfigTest, ShowPrice) {
    auto shop = Shop(
        "1;;1;1;;0,600;p1;0;;1\n2;;1;1;0,300;0,600;p2;0;;1\n3;;5;3;;1,30;;0;;1\n"
        "4;;5;3;;1;;0;;1\n");
    // A pair starting with 0 is money in hundredths, so 0,600 shows as 6. Entry 2 also has a
    // NewPrice, 0,300, which wins over the 600. A pair starting with 1 shows its bare amount.
    EXPECT_EQ(shop->GetShowPrice(*shop->GetInfoById(1)), "CNY6");
    EXPECT_EQ(shop->GetShowPrice(*shop->GetInfoById(2)), "CNY3");
    EXPECT_EQ(shop->GetShowPrice(*shop->GetInfoById(3)), "30");
    EXPECT_EQ(shop->GetShowPrice(*shop->GetInfoById(4)), "0");  // not a pair
    // Set after parsing and still effective, so the text is made at the time of the call.
    PurchaseShopConfig::SetLanguage([] { return std::string("zh-cn"); });
    EXPECT_EQ(shop->GetShowPrice(*shop->GetInfoById(1)), "6元");
    EXPECT_EQ(shop->GetShowPrice(*shop->GetInfoById(2)), "3元");
}

TEST_F(ShopConfigTest, CandyPriceInSinglePrecision) {
    auto shop = Shop(
        "1;;5,6;4;1,13;1,22;;0;;1\n2;;5,6;4;1,7;1,10;;0;;1\n3;;5,6;4;;1,10;;0;;1\n"
        "4;;5;3;1,8;1,10;;0;;1\n5;;5,6;4;1,3;1,0;;0;;1\n");
    // Not 13: in single precision 13 / 22 * 22 lands just below 13 and is cut to 12. For entry 2,
    // 7 / 10 * 10 rounds back to exactly 7. Doing this in double precision or with rounding could
    // change the prices shown.
    EXPECT_EQ(shop->GetCandyPrice(*shop->GetInfoById(1)), 12);
    EXPECT_EQ(shop->GetCandyPrice(*shop->GetInfoById(2)), 7);
    EXPECT_EQ(shop->GetCandyPrice(*shop->GetInfoById(3)), 0);  // a bundle without a new price
    EXPECT_EQ(shop->GetCandyPrice(*shop->GetInfoById(4)), 8);  // one item: the current amount
    EXPECT_FLOAT_EQ(shop->GetInfoById(2)->GetDiscount(), 0.7f);
    EXPECT_FLOAT_EQ(shop->GetInfoById(5)->GetDiscount(), 1.0f);  // list amount 0
}

TEST_F(ShopConfigTest, OriginalPriceAndDiscountOfABundle) {
    auto shop = Shop("1;;5;3;;1,30;;0;;1\n2;;6;3;;1,20;;0;;1\n3;;5,6,9;4;1,40;1,60;;0;;1\n");
    const PurchaseShopData& bundle = *shop->GetInfoById(3);
    // 30 for item 5 and 20 for item 6, taken from the entries that sell them alone. The bundle's
    // own list amount of 60 plays no part.
    EXPECT_EQ(shop->GetOriginalPrice(bundle), 50);  // item 9 has no entry of its own
    EXPECT_EQ(shop->GetCandyPrice(bundle), 40);
    // 40 / 50, against that sum. The entry's own GetDiscount compares its two price pairs instead.
    EXPECT_FLOAT_EQ(shop->GetDiscount(bundle), 0.8f);
    EXPECT_FLOAT_EQ(shop->GetDiscount(*shop->GetInfoById(1)), 1.0f);  // 30 / 30
}

TEST_F(ShopConfigTest, Queries) {
    auto shop = Shop(
        "1;x;5;3;;0,100;prod.a;0;;1\n"
        "2;;5;5;1,5;1,9;;0;;1\n"       // monthly discount holding item 5
        "3;;6;5;;1,9;;1;;1\n"          // ignored monthly entry
        "4;;7;3;;0,200;prod.b;1;;1\n"  // ignored product
        "20000;;8;3;;1,1;;0;;1\n");
    // The predicate names what to leave out: entries 3 and 4 have IsIgnore 1 and go, the other
    // three stay in table order. A null predicate keeps all five.
    auto notIgnored =
        shop->GetShopDataWithFilter([](const PurchaseShopData& d) { return d.IsIgnore == 1; });
    ASSERT_EQ(notIgnored.size(), 3u);
    EXPECT_EQ(notIgnored[2]->Id, 20000);
    EXPECT_EQ(shop->GetShopDataWithFilter(nullptr).size(), 5u);
    EXPECT_EQ(shop->GetDataByExchange("x")->Id, 1);
    EXPECT_EQ(shop->GetDataByExchange(""), nullptr);
    // Entry 2 holds item 5 as well, but it is a monthly entry with OwnerType 5.
    EXPECT_EQ(shop->GetDataByGameItemId(5)->Id, 1);
    EXPECT_EQ(shop->GetDataByGameItemId(8), nullptr);  // Id above 10000
    EXPECT_EQ(shop->GetDataByGameItemId(0), nullptr);
    // The ignored prod.b is missing from this list, yet GetCfgByProductId below still finds it.
    EXPECT_EQ(shop->GetPurchases(), (std::vector<std::string>{"prod.a"}));
    EXPECT_EQ(shop->GetMonthDiscount()->Id, 2);
    // Entry 2 is the monthly discount that holds the same item 5. No monthly entry holds item 7 of
    // entry 4, so that one gives null.
    EXPECT_EQ(shop->GetCheaperItem(*shop->GetInfoById(1))->Id, 2);
    EXPECT_EQ(shop->GetCheaperItem(*shop->GetInfoById(4)), nullptr);
    EXPECT_EQ(shop->GetCfgByProductId("prod.b")->Id, 4);
    EXPECT_EQ(shop->GetCfgByProductId("none"), nullptr);
    EXPECT_TRUE(shop->GetContents({5}).empty());
    EXPECT_EQ(shop->GetContent(*shop->GetInfoById(1), ","), "");
    int32_t price = 0;
    // The first number of the pair is returned and the second goes to the out parameter: 1,5 gives
    // 1 and 5.
    EXPECT_EQ(shop->GetInfoById(2)->GetPrice(price), 1);
    EXPECT_EQ(price, 5);
    EXPECT_EQ(shop->GetInfoById(2)->GetOriginPrice(price), 1);
    EXPECT_EQ(price, 9);
}

TEST_F(ShopConfigTest, ShortPricePairsReadAsZero) {
    auto shop = Shop("1;;5,6;4;;;;0;;1\n");
    // Starts at -1 to show that an empty pair writes 0 and does not leave the variable alone.
    int32_t price = -1;
    EXPECT_EQ(shop->GetInfoById(1)->GetPrice(price), 0);
    EXPECT_EQ(price, 0);
    EXPECT_EQ(shop->GetCandyPrice(*shop->GetInfoById(1)), 0);
}

TEST_F(ShopConfigTest, ItemSoldAloneTwiceIsReportedAndTheFirstKept) {
    auto shop = Shop("1;;5;3;;1,1;;0;;1\n2;;5;3;;1,2;;0;;1\n");
    EXPECT_EQ(shop->GetPurchaseIdByGameId(5), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "config:/Config/PurchaseShop.csv game item 5 is sold alone by "
                             "entries 1 and 2; keeping 1"));
}

TEST_F(ShopConfigTest, CurrencyPrices) {
    PurchaseShopCurrencyPriceConfig prices;
    // A row gives each of its products the same prices, with "|" between currencies. Row 2 holds
    // x, which is no number, and bad, which is no pair, around a valid KRW price that is still
    // read. Row 3 repeats p1, whose first price of 0.99 stays.
    prices.ParsePackagedText(
        "d\nId;ProductId;Currency\n1;p1,p2;USD,0.99|CNY,6\n2;p3;USD,x|KRW,1200|bad\n3;p1;USD,5\n");
    prices.AfterParse();
    EXPECT_FLOAT_EQ(prices.GetPrice("p1", "USD"), 0.99f);
    EXPECT_FLOAT_EQ(prices.GetPrice("p2", "CNY"), 6.0f);
    EXPECT_FLOAT_EQ(prices.GetPrice("p1", "INR"), 0.0f);
    EXPECT_FLOAT_EQ(prices.GetPrice("none", "USD"), 0.0f);
    EXPECT_FLOAT_EQ(prices.GetPrice("p3", "KRW"), 1200.0f);
    EXPECT_FLOAT_EQ(prices.GetPrice("p3", "USD"), 0.0f);
    // A list of products is summed: 0.99 for p1 and 0.99 for p2.
    EXPECT_FLOAT_EQ(prices.GetPrice(std::vector<std::string>{"p1", "p2"}, "USD"), 1.98f);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "config:/Config/PurchaseShopCurrencyPrice.csv Id "),
              3u);
    PurchaseShopCurrencyPriceConfig empty;
    EXPECT_FLOAT_EQ(empty.GetPrice("p1", "USD"), 0.0f);  // no cache yet
}

}  // namespace
}  // namespace dh::test
