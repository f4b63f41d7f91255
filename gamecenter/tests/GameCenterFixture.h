#pragma once
// The real client against the real game-center service on loopback: a fresh engine (so fresh
// client services), a private persistent folder, the demo tables, and the service's SQLite
// file in the temp folder.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigManager.h"
#include "content/VersionManager.h"
#include "core/Settings.h"
#include "core/UtilCrypt.h"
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
#include "sdk/TesselSDK.h"
#include "sdk/TesselSDKEngine.h"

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
        service = MountService("/", UtilCrypt::GameCenterKey(false));
        ASSERT_TRUE(service);
        server.SetInterceptor([this](const devserver::Request& request) {
            ++requests;
            std::lock_guard lock(bodiesMutex);
            bodies.push_back(request.body);
            return devserver::Interception::Pass();
        });
        ASSERT_GT(server.Start("127.0.0.1", 0), 0);
        Proto::mServerList()["Server_game"] = server.BaseUrl();
    }

    void TearDown() override { server.Stop(); }

    ProtoLogin& Login() { return Proto::Instance().Login(); }

    // A service under `baseRoute` ("/…/") decoding request keys with `cipherKey`, on its own
    // database; null (with a test failure) when it cannot be opened.
    std::shared_ptr<devserver::GameCenterService> MountService(const std::string& baseRoute,
                                                               const std::string& cipherKey) {
        devserver::GameCenterOptions options;
        options.database = TempDir() / ("gamecenter" + std::to_string(++services) + ".sqlite3");
        options.baseRoute = baseRoute;
        options.findOffer = [this](int32_t id) { return catalog.Find(id); };
        options.initialItems = {{1, 100, 0}};
        options.cipherKey = cipherKey;
        options.sdkSharedKey = kSdkKey;
        options.clock = [] { return kServerClock; };
        std::string error;
        auto mounted = devserver::MountGameCenter(server.Routes(), options, error);
        EXPECT_TRUE(mounted) << error;
        return mounted;
    }

    // The bodies the server received so far, in arrival order.
    std::vector<std::string> Bodies() {
        std::lock_guard lock(bodiesMutex);
        return bodies;
    }

    // Device login through the driver; true when it succeeded.
    bool DeviceLogin() {
        auto& driver = LoginToPVEServer::Instance();
        driver.StartLogin();
        StepUntil([&] { return driver.State != PVEServerLoginState::None; });
        return driver.State == PVEServerLoginState::Success;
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

    // Frames of no engine time until `done` holds, for answers the SDK library sends from a
    // thread of its own (its payment calls the game center first); false after 10 s of real time.
    bool AwaitLibrary(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    devserver::DevServer server;
    devserver::ShopCatalog catalog;
    std::shared_ptr<devserver::GameCenterService> service;
    std::atomic<int> requests{0};
    int services = 0;
    std::mutex bodiesMutex;
    std::vector<std::string> bodies;
};

}  // namespace dh::test
