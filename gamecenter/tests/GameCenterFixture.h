#pragma once
// The real client against the real game-center service on loopback: a fresh engine (so fresh
// client services), a private persistent folder, the demo tables, and the service's SQLite
// file in the temp folder.
#include <atomic>
#include <memory>

#include "config/ConfigManager.h"
#include "content/VersionManager.h"
#include "core/Settings.h"
#include "devserver/DevServer.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "devserver/gamecenter/ShopCatalog.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"
#include "gamecenter/GameItemMgr.h"
#include "gamecenter/LoginToPVEServer.h"
#include "gamecenter/Proto.h"
#include "gamecenter/UserInfo.h"
#include "sdk/SDKManager.h"

namespace dh::test {

inline constexpr const char* kSdkKey = "test-sdk-shared-key";
inline constexpr int64_t kServerClock = 1'800'000'000;

// Counts the success and failure callbacks of one call.
struct Counter {
    int success = 0, failed = 0;
    ProtoLogin::Callback Success() {
        return [this] { ++success; };
    }
    ProtoLogin::Callback Failed() {
        return [this] { ++failed; };
    }
    bool Done() const { return success + failed > 0; }
};

class GameCenterFixture : public EngineFixture {
protected:
    void SetUp() override {
        engine::Device::SetDeviceUniqueIdentifier("0123456789abcdef0123456789abcdef");
        Engine().SetWallClockBase(double(kServerClock));
        VersionManager::Instance().vInfo.isSDKLogin = false;  // device login unless a test says

        auto& config = ConfigManager::Instance();
        config.Init();
        config.SetIsEditorRead(true);
        config.SetFilePath((SourceDir() / "demo").string());

        std::string error;
        ASSERT_TRUE(catalog.Load(SourceDir() / "demo" / "Config", error)) << error;
        devserver::GameCenterOptions options;
        options.database = TempDir() / "gamecenter.sqlite3";
        options.findOffer = [this](int32_t id) { return catalog.Find(id); };
        options.initialItems = {{1, 100, 0}};
        options.sdkSharedKey = kSdkKey;
        options.clock = [] { return kServerClock; };
        service = devserver::MountGameCenter(server.Routes(), options, error);
        ASSERT_TRUE(service) << error;
        server.SetInterceptor([this](const devserver::Request&) {
            ++requests;
            return devserver::Interception::Pass();
        });
        ASSERT_GT(server.Start("127.0.0.1", 0), 0);
        Proto::mServerList()["Server_game"] = server.BaseUrl();
    }

    void TearDown() override { server.Stop(); }

    ProtoLogin& Login() { return Proto::Instance().Login(); }

    // Device login through the driver; true when it succeeded.
    bool DeviceLogin() {
        auto& driver = LoginToPVEServer::Instance();
        driver.StartLogin();
        StepUntil([&] { return driver.State != PVEServerLoginState::None; });
        return driver.State == PVEServerLoginState::Success;
    }

    devserver::DevServer server;
    devserver::ShopCatalog catalog;
    std::shared_ptr<devserver::GameCenterService> service;
    std::atomic<int> requests{0};
};

}  // namespace dh::test
