#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"
#include "sdk/SDKManager.h"

namespace dh::test {
namespace {

class SDKManagerTest : public EngineFixture {
protected:
    void SetUp() override {
        engine::Device::SetPersistentDataPath(TempDir().string());
        engine::Preferences::Reset();
        SDKManager::ResetLoginModeCache();
    }
    void TearDown() override {
        SDKManager::ResetLoginModeCache();
        engine::Preferences::Reset();
        engine::Device::Reset();
    }
};

TEST_F(SDKManagerTest, LoginModeReadsThePreferenceUntilSet) {
    EXPECT_EQ(SDKManager::LoginMode(), "");
    engine::Preferences::SetString("GuanFang.LoginMode", "Device");
    EXPECT_EQ(SDKManager::LoginMode(), "Device");  // read again each time
    SDKManager::SetLoginMode(SDKManager::LOGINMODE_WXMINIGAME);
    engine::Preferences::SetString("GuanFang.LoginMode", "other");
    EXPECT_EQ(SDKManager::LoginMode(), "WXMINIGAME");  // cached once set
    engine::Preferences::Reset();                      // unsaved changes dropped; the set was saved
    EXPECT_EQ(engine::Preferences::GetString("GuanFang.LoginMode"), "WXMINIGAME");
}

TEST_F(SDKManagerTest, PlatformFacts) {
    EXPECT_FALSE(SDKManager::IsLogined());
    EXPECT_EQ(SDKManager::Instance().GetPlatformId(), 1);
    EXPECT_EQ(SDKManager::DeviceMode, "Device");
}

}  // namespace
}  // namespace dh::test
