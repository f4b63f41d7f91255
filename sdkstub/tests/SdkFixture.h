#pragma once
// The SDK bridge and manager through the real stand-in library, against the real game center
// on loopback: the library found through the setting "sdkLibrary", the stand-in's Java class
// registered, the SDK manager linked to the order record and the game-center client the way
// the application links them, and the task list ticked every frame (the boot component's job).
#include <chrono>
#include <string>
#include <thread>

#include "core/Settings.h"
#include "core/TaskManager.h"
#include "gamecenter/tests/GameCenterFixture.h"
#include "sdk/SDKManager.h"
#include "sdk/TesselSDK.h"
#include "sdk/TesselSDKEngine.h"
#include "sdkstub/java/TesselMessageUtils.h"
#include "shop/RecordUnFinishOrder.h"
#include "shop/SDKManagerLinks.h"

namespace dh::test {

class SdkFixture : public GameCenterFixture {
  protected:
    void SetUp() override {
        GameCenterFixture::SetUp();
        Settings& settings = Settings::Instance();
        settings.Set("sdkLibrary", DH_SDK_LIBRARY);
        settings.Set("sdkSharedKey", kSdkKey);
        settings.Set("sdkStubGameCenterUrl", server.BaseUrl());
        settings.Set("sdkStubFailure", "");
        settings.Set("sdkStubEventLog", (TempDir() / "events.jsonl").string());
        sdkstub::TesselMessageUtils::Register();
        LinkSDKManager();
        Engine().AddFrameHook(engine::FrameHook::BeforeUpdate,
                              [] { TaskManager::Instance().Update(); });
    }

    void TearDown() override {
        Settings::Instance().Set("sdkStubFailure", "");
        GameCenterFixture::TearDown();
    }

    int32_t Candy() {
        auto item = GameItemMgr::Instance().GetItem(1);
        return item ? item->Num() : -1;
    }
};

}  // namespace dh::test
