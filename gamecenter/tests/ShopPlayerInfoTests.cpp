// The shop tables see the player's language and the platform once wired.
#include <gtest/gtest.h>

#include "config/ConfigManager.h"
#include "config/PurchaseShopConfig.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"
#include "gamecenter/ShopPlayerInfo.h"
#include "gamecenter/UserInfo.h"

namespace dh::test {
namespace {

class ShopPlayerInfoTest : public EngineFixture {
  protected:
    void SetUp() override {
        auto& config = ConfigManager::Instance();
        config.Init();
        config.SetIsEditorRead(true);
        config.SetFilePath((SourceDir() / "demo").string());
        ShopPlayerInfo::Wire();
    }
    void TearDown() override {
        PurchaseShopConfig::SetLanguage(nullptr);
        PurchaseShopConfig::SetIsDesktopBuild(nullptr);
    }
    static PurchaseShopConfig& Shop() {
        return *ConfigManager::Instance().GetConfig<PurchaseShopConfig>();
    }
};

// The candy bag of entry 1 costs the money pair 0,600.
TEST_F(ShopPlayerInfoTest, PricesFollowThePlayersLanguage) {
    engine::Preferences::SetString("Language", "zh-cn");  // the player chose it before this start
    const PurchaseShopData& bag = *ConfigManager::Instance().GetPurchaseShopConfigById(1);
    EXPECT_EQ(Shop().GetShowPrice(bag), "6元");
    UserInfo::Instance().SetLangue(UserInfo::Language_EN);
    EXPECT_EQ(Shop().GetShowPrice(bag), "CNY6");
    UserInfo::Instance().SetLangue(UserInfo::Language_CN);
    EXPECT_EQ(Shop().GetShowPrice(bag), "6元");
}

// Item 1001 is sold by entry 101 on phones and by its desktop variant 10101 on the desktop.
TEST_F(ShopPlayerInfoTest, EntriesFollowThePlatform) {
    struct Case {
        engine::RuntimePlatform platform;
        int32_t entry;
    } cases[] = {{engine::RuntimePlatform::Android, 101},
                 {engine::RuntimePlatform::IPhonePlayer, 101},
                 {engine::RuntimePlatform::WebGLPlayer, 101},
                 {engine::RuntimePlatform::WindowsPlayer, 10101},
                 {engine::RuntimePlatform::LinuxPlayer, 10101},
                 {engine::RuntimePlatform::OSXPlayer, 10101}};
    const auto before = engine::Device::Platform();
    for (const Case& c : cases) {
        engine::Device::SetPlatform(c.platform);
        PurchaseShopConfig shop;  // read and mapped on this platform
        shop.loadConfig();
        shop.AfterParse();
        EXPECT_EQ(shop.GetPurchaseIdByGameId(1001), c.entry)
            << engine::RuntimePlatformName(c.platform);
    }
    engine::Device::SetPlatform(before);
}

}  // namespace
}  // namespace dh::test
