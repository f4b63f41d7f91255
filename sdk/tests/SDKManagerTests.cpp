#include <gtest/gtest.h>

#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"
#include "sdk/SDKManager.h"

namespace dh::test {
namespace {

using SDKManagerTest = EngineFixture;

TEST_F(SDKManagerTest, LoginModeReadsThePreferenceUntilSet) {
    EXPECT_EQ(SDKManager::LoginMode(), "");
    engine::Preferences::SetString("GuanFang.LoginMode", "Device");
    EXPECT_EQ(SDKManager::LoginMode(), "Device");  // read again each time
    SDKManager::SetLoginMode(SDKManager::LOGINMODE_WXMINIGAME);
    engine::Preferences::SetString("GuanFang.LoginMode", "other");
    EXPECT_EQ(SDKManager::LoginMode(), "WXMINIGAME");  // cached once set
    RestartEngine();  // a new run: unsaved changes dropped, the set was saved
    EXPECT_EQ(engine::Preferences::GetString("GuanFang.LoginMode"), "WXMINIGAME");
    engine::Preferences::SetString("GuanFang.LoginMode", "Device");
    EXPECT_EQ(SDKManager::LoginMode(), "Device");  // a new run has cached nothing
}

TEST_F(SDKManagerTest, PlatformFacts) {
    EXPECT_FALSE(SDKManager::IsLogined());
    EXPECT_EQ(SDKManager::Instance().GetPlatformId(), 1);
    EXPECT_EQ(SDKManager::DeviceMode, "Device");
}

}  // namespace
}  // namespace dh::test
