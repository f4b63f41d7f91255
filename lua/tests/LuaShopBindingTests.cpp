// The shop as scripts see it: prices and currencies, the SKU cache, and purchases refused for
// bad arguments or table gaps without anything sent.
#include <gtest/gtest.h>

#include "config/ConfigManager.h"
#include "engine/testsupport/EngineFixture.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

// Drives the shop's price and purchase functions from Lua against the demo configuration tables.
// The fixture points the configuration at the demo folder before it sets up the script
// environment. One test follows prices from the currency conversion and the SKU cache to the
// displayed text; the other separates arguments that raise an error from unknown items that are
// only logged.
class LuaShopBindingTest : public EngineFixture {
  protected:
    LuaShopBindingTest() {
        auto& config = ConfigManager::Instance();
        config.Init();
        config.SetIsEditorRead(true);
        config.SetFilePath((SourceDir() / "demo").string());
        lua::SetUpScriptEnvironment(env);
    }
    lua::LuaEnv env;
};

// Cached prices come in millionths and are returned in hundredths: 6000000 / 10000 = 600 for CNY
// 6.00. GetPriceTo100 rounds to the nearest whole, so 0.125 * 100 = 12.5 becomes 13. Converting 5
// from CNY to KRW leaves the amount at 5. A product that isn't in the cache is left out of the
// result instead of causing an error.
TEST_F(LuaShopBindingTest, ScriptsConvertPricesAndReadTheSkuCache) {
    EXPECT_TRUE(RunLua(env, R"(
        local C = PurchasePrice.CurrencyEnum
        assert(PurchasePrice.Translate(3.99, C.USD, C.CNY) == 24)
        assert(PurchasePrice.Translate(5, C.CNY, C.KRW) == 5)
        assert(PurchasePrice.GetShowPrice(3.99) == "￥24")
        assert(math.abs(PurchasePrice.PumpkinPrice - 0.99) < 1e-6 and PurchasePrice.PlatformSeaOppo == 134)
        PurchaseUtils.SetSkuCache({["com.deckhand.candy60"] = {
            price = "CNY6.00", price_currency_code = "CNY", price_amount_micros = "6000000"}})
        local ok, currency, price = PurchaseUtils.GetSkuCurrency("com.deckhand.candy60")
        assert(ok and currency == "CNY" and price == "600", price)
        local shown, text = PurchaseUtils.TryGetProductShowText("com.deckhand.candy60")
        assert(shown and text == "6.00元", text)
        local skus = PurchaseUtils.GetSKUByProducts({"com.deckhand.candy60", "not.cached"})
        assert(skus["com.deckhand.candy60"].price == "CNY6.00" and skus["not.cached"] == nil)
        assert(PurchaseUtils.GetPricePercent("com.deckhand.candy330", C.CNY) == 3000)
        assert(PurchaseUtils.GetPriceTo100(0.125) == 13)
    )"));
}

// Wrong argument types and the currency 9 raise, so they are wrapped in pcall. The id 424242 has
// the right type but no table entry: the call returns normally, logs the failure and must not run
// the callback, whose error would fail the chunk.
TEST_F(LuaShopBindingTest, BadArgumentsRaiseAndTableGapsSendNothing) {
    EXPECT_TRUE(RunLua(env, R"(
        assert(not pcall(PurchaseUtils.GetPrice, "com.deckhand.candy60", 9))
        assert(not pcall(PurchaseManager.PurchaseByCandy_PVP, 1001, 1, "not a function"))
        assert(not pcall(PurchaseManager.OpenAutoBuyView, "potion", 1))
        PurchaseManager.PurchaseByCandy_PVP(424242, 1, function() error("never called") end)
        PurchaseManager.Instance:PurchaseByCandy_PVP({Id = 424242}, 1)
    )"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "购买失败！无该道具！GameItemId:424242"));
}

}  // namespace
}  // namespace dh::test
