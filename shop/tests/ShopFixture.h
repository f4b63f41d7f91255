#pragma once
// The shop against the real game-center service on loopback and the stand-in SDK library
// (loaded by path), with the demo's panel templates and icons packed into a built-in bundle,
// the content system on it, and a 1080 x 1920 UI scene with the two panel layers. Pointer
// input is scripted on the real panels.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "content/AssetBundleManager.h"
#include "content/ContentPackNames.h"
#include "content/VersionManager.h"
#include "content/tests/ContentTestPeer.h"
#include "core/CoroutineManager.h"
#include "core/GameUtility.h"
#include "core/TaskManager.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/tests/ContentTestSource.h"
#include "engine/platform/JavaInterop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiComponents.h"
#include "gamecenter/tests/GameCenterFixture.h"
#include "sdk/TesselSDK.h"
#include "sdk/TesselSDKEngine.h"
#include "shop/SDKManagerLinks.h"
#include "shop/ShopComponents.h"
#include "ui/UIComponents.h"
#include "ui/UIPanelManager.h"

namespace dh::test {

class ShopFixture : public GameCenterFixture {
  protected:
    void SetUp() override {
        GameCenterFixture::SetUp();
        Settings& settings = Settings::Instance();
        settings.Set("sdkLibrary", DH_SDK_LIBRARY);
        settings.Set("sdkSharedKey", kSdkKey);
        settings.Set("sdkStubGameCenterUrl", server.BaseUrl());
        settings.Set("sdkStubFailure", "");
        settings.Set("sdkStubEventLog", "");
        QuietMessageUtils();
        LinkSDKManager();
        Engine().AddFrameHook(engine::FrameHook::BeforeUpdate,
                              [] { TaskManager::Instance().Update(); });
    }

    void TearDown() override {
        Settings::Instance().Set("sdkStubFailure", "");
        GameCenterFixture::TearDown();
    }

    // The tables of the demo with the shop table replaced (header lines included).
    void UseShopTable(const std::string& purchaseShopCsv) {
        const auto folder = TempDir() / "tables";
        std::filesystem::create_directories(folder / "Config");
        for (const auto& e : std::filesystem::directory_iterator(SourceDir() / "demo/Config"))
            std::filesystem::copy_file(e.path(), folder / "Config" / e.path().filename());
        WriteBytes(folder / "Config/PurchaseShop.csv", purchaseShopCsv);
        ConfigManager::Instance().SetFilePath(folder.string());
    }

    // Packs the demo's panel templates and icons, brings the content up and builds the scene.
    void StartPanels() {
        Settings::Instance().Set("scriptKey", "DeckhandTestKey1");
        GameUtility::LoadSettings();
        const auto src = TempDir() / "src";
        WriteBytes(src / "VersionInfo.json", R"({"luaBundleName": "lua"})");
        WriteBytes(src / "Launch/Launch.json", R"({"name": "Launch"})");
        WriteBytes(
            src / "pack.json",
            R"({"platform": "Android", "catalogId": "main", "versionInfo": "VersionInfo.json",
          "firstScene": "Launch/Launch.json",
          "bundles": [
            {"name": "launch.bundle", "builtIn": true,
             "assets": [{"src": "Launch", "address": "Scenes/{path}", "type": "GameObject"}]},
            {"name": "ui.bundle", "builtIn": true,
             "assets": [{"src": "Game", "address": "Assets/Game/{path}", "type": "GameObject"},
                        {"src": "Art", "address": "Assets/Game/Art/{path}", "type": "Texture2D"}]}]})");
        for (const char* folder : {"Game", "Art"})
            std::filesystem::copy(SourceDir() / "demo" / folder, src / folder,
                                  std::filesystem::copy_options::recursive);
        engine::PackOptions options{
            src, TempDir() / "out", TestKey().privatePem,
            [](std::string_view s) {
                return std::optional<std::string>(GameUtility::EncodeAES(s));
            },
            ContentPackNames()};
        auto packed = engine::PackContent(options);
        ASSERT_TRUE(packed.ok) << packed.error;
        peer = std::make_unique<ContentTestPeer>(TempDir() / "out/ServerData");
        Settings::Instance().Set("updateServerUrl", peer->BaseUrl());
        Settings::Instance().Set("catalogPublicKey", TestKey().publicHex);
        auto& cs = engine::ContentSystem::Instance();
        cs.SetBuiltInRoot((TempDir() / "out/Package").string());
        cs.SetCacheFolder((TempDir() / "cache").string());
        VersionManager::Instance().appCDN = peer->BaseUrl();  // made before the peer existed
        ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
        ASSERT_TRUE(RunRoutine(AssetBundleManager::Instance()->InitializeAsync()));
        Proto::mServerList()["Server_game"] = server.BaseUrl();
        VersionManager::Instance().vInfo.isSDKLogin = false;
        engine::RegisterUiComponents();
        RegisterUIComponents();
        RegisterShopComponents();
        BuildScene();
    }

    // A scripted click at the centre of the part's graphic, stepped until it was delivered.
    void ClickOn(engine::Transform& root, const std::string& path) {
        engine::Transform* part = root.Find(path);
        ASSERT_NE(part, nullptr) << path;
        auto* graphic = part->GetGameObject().GetComponent<engine::Graphic>();
        ASSERT_NE(graphic, nullptr) << path;
        const auto r = graphic->ScreenRect();
        engine::Input::ClickPointer((r.min + r.max) * 0.5f);
        while (engine::Input::HasPendingActions()) Step();
    }

    // The candy held, set in the item store as an answer would.
    static void SetCandy(int32_t num) {
        const auto items = Json::array({{{"id", 1}, {"num", num}}});
        GameItemMgr::Instance().AddItems(&items);
    }

    std::unique_ptr<ContentTestPeer> peer;

  private:
    // The stand-in posts its login event through the SDK's Java message class, which only a
    // device has; here that post goes nowhere.
    static void QuietMessageUtils() {
        if (engine::JavaClasses::Has("com.tessel.sdk.MessageUtils")) return;
        engine::JavaClasses::ClassDefinition quiet;
        quiet.statics["postMessage"] = [](const engine::JavaArgs&) { return engine::JavaValue{}; };
        engine::JavaClasses::Register("com.tessel.sdk.MessageUtils", quiet);
    }

    void BuildScene() {
        engine::Device::SetScreenSize(1080, 1920);
        engine::Input::Reset();
        auto* root = Engine().CreateGameObject("UIRoot");
        root->AddComponent<engine::Canvas>();
        root->AddComponent<engine::GraphicRaycaster>();
        for (const char* name : {"NormalLayer", "ClassicLayer"}) {
            auto* layer = Engine().CreateGameObject(name);
            layer->GetTransform().SetParent(&root->GetTransform(), false);
            engine::EnsureRectTransform(*layer).SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
        }
        Engine().CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    }

    bool RunRoutine(engine::Routine routine) {
        auto handle = CoroutineManager::StartCoroutine(std::move(routine));
        return StepUntil([&] { return !handle.IsRunning(); });
    }
};

}  // namespace dh::test
