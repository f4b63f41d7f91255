// The Lua host's adapter over the content system: the Lua bundle by its key, its script assets
// and the missing-key error the repair round looks for.
#include <gtest/gtest.h>

#include "boot/AssetBundleLuaSource.h"
#include "boot/LuaManagerPVP.h"
#include "boot/LuaUpdater.h"
#include "content/AssetBundleManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"
#include "core/GameUtility.h"

using namespace dh;

namespace {

// Brings up the version manager before the bundle manager, and runs each start-up routine to its
// end, so the tests begin with a content system that is ready.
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
    // The bundle hands out the asset still encrypted; decoding is left to the caller, as the next
    // check shows.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(GameUtility::DecodeAES(*bytes),
              "GameMain = {}\nfunction GameMain.Start() game_started = true end\n");
    EXPECT_FALSE(delivered[0]->LoadTextAsset("Assets/RoreZOR/AssetsPackage/Lua/Nope.lua.bytes"));
    // The failed lookup above adds nothing to the count, which covers the one asset that was
    // delivered.
    EXPECT_EQ(delivered[0]->LoadedTextAssetCount(), 1u);
    delivered[0]->ReleaseTextAsset("Assets/RoreZOR/AssetsPackage/Lua/GameMain.lua.bytes");
    EXPECT_EQ(delivered[0]->LoadedTextAssetCount(), 0u);
    auto all = delivered[0]->LoadAllAssetsAsync();
    StepUntil([&] { return all->IsDone(); });

    auto missing = source.LoadBundlesAsync("no-such-key");
    StepUntil([&] { return missing->IsDone(); });
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_NE(missing->ExceptionMessage().find("No Location found for Key"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(AssetBundleLuaSourceTest, ScriptAssetsRequiredByTheHostAreReleasedASecondLater) {
    AssetBundleLuaSource source;
    LuaManagerPVP::SetAssetSource(&source);
    // The bundle pointer is static and may survive from an earlier test; clearing it makes the
    // check below prove that this load succeeded.
    LuaManagerPVP::luaAB = nullptr;
    LuaManagerPVP& host = *LuaManagerPVP::Instance();
    auto load = host.StartCoroutine(host.LoadRes());
    dh::test::PumpUntil(Engine(), [&] { return !load.IsRunning(); });
    ASSERT_NE(LuaManagerPVP::luaAB, nullptr) << host.LuaBundleError();
    // Clearing package.loaded makes `require` run the module loader again each time. The count
    // therefore reaches 1000 for one and the same asset: it counts loads, not distinct names.
    for (int i = 0; i < 1000; ++i)
        host.SafeDoString("package.loaded['GameMain'] = nil; require('GameMain')");
    EXPECT_EQ(LuaManagerPVP::luaAB->LoadedTextAssetCount(), 1000u);
    // Just over the one-second delay, so all the releases have come due.
    StepSeconds(1.1);
    EXPECT_EQ(LuaManagerPVP::luaAB->LoadedTextAssetCount(), 0u);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty());
    // The source is a local object, so the static pointer to it has to go before the test returns.
    LuaManagerPVP::SetAssetSource(nullptr);
    LuaManagerPVP::luaAB = nullptr;
}

}  // namespace
