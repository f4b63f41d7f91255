// The Lua host's adapter over the content system: the Lua bundle by its key, its script assets
// and the missing-key error the repair round looks for.
#include <gtest/gtest.h>

#include "boot/AssetBundleLuaSource.h"
#include "content/AssetBundleManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"
#include "core/GameUtility.h"

using namespace dh;

namespace {

class AssetBundleLuaSourceTest : public dh::test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
        ASSERT_TRUE(RunRoutine(AssetBundleManager::Instance()->InitializeAsync()));
    }
};

TEST_F(AssetBundleLuaSourceTest, DeliversTheBundleOrTheMissingKeyError) {
    AssetBundleLuaSource source;
    EXPECT_EQ(source.LuaBundleKey(), "lua");
    std::vector<std::shared_ptr<ILuaBundle>> delivered;
    auto load = source.LoadBundlesAsync("lua");
    load->SetOnBundle([&](const std::shared_ptr<ILuaBundle>& b) { delivered.push_back(b); });
    StepUntil([&] { return load->IsDone(); });
    ASSERT_TRUE(load->Succeeded()) << load->ExceptionMessage();
    ASSERT_EQ(delivered.size(), 1u);
    auto bytes = delivered[0]->LoadTextAsset("Assets/RoreZOR/AssetsPackage/Lua/GameMain.lua.bytes");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(GameUtility::DecodeAES(*bytes), "GameMain = {}\nfunction GameMain.Start() game_started = true end\n");
    EXPECT_FALSE(delivered[0]->LoadTextAsset("Assets/RoreZOR/AssetsPackage/Lua/Nope.lua.bytes"));
    auto all = delivered[0]->LoadAllAssetsAsync();
    StepUntil([&] { return all->IsDone(); });

    auto missing = source.LoadBundlesAsync("no-such-key");
    StepUntil([&] { return missing->IsDone(); });
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_NE(missing->ExceptionMessage().find("No Location found for Key"), std::string::npos);
}

}  // namespace
