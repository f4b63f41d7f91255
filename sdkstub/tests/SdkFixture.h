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

    // SDK start-up through the library: init, then the automatic login.
    bool InitSdk() {
        VersionManager::Instance().vInfo.isSDKLogin = true;
        SDKManager::Instance().Init();
        return StepUntil([] { return SDKManager::Instance().bDone; }, 5);
    }

    // SDK start-up, the SDK login at the game center, and the role reported to the SDK.
    bool LogInThroughSdk() {
        if (!InitSdk()) return false;
        auto& driver = LoginToPVEServer::Instance();
        driver.StartLogin();
        StepUntil([&] { return driver.State != PVEServerLoginState::None; });
        if (driver.State != PVEServerLoginState::Success) return false;
        const std::string uid = std::to_string(Login().LoginData().UId);
        TesselSDKEngine::Instance()->LoginOkKorvane(uid, "player", "1", "1", "zone", {});
        return true;
    }

    // Frames of no engine time until `done` holds, for answers the library sends from a thread
    // of its own (its payment calls the game center first); false after 10 s of real time.
    bool AwaitLibrary(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    int32_t Candy() {
        auto item = GameItemMgr::Instance().GetItem(1);
        return item ? item->Num() : -1;
    }
};

}  // namespace dh::test
