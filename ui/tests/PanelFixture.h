#pragma once
// Panel templates packed into a built-in bundle of a game-shaped content set, the content
// system initialised on it, and a UI scene with the two panel layers under a root canvas.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/AssetBundleManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"
#include "ui/UIComponents.h"
#include "ui/UIPanelEnum.h"
#include "ui/UIPanelManager.h"
#include "ui/UIPanelPath.h"

namespace dh::test {

// A panel template: a full-layer white image with the given UIBase fields, and `nestedCanvases`
// children with canvases of their own.
inline std::string PanelTemplate(const std::string& name, const std::string& uiBaseFields,
                                 int nestedCanvases = 0) {
    std::string children;
    for (int i = 0; i < nestedCanvases; ++i)
        children +=
            std::string(i ? "," : "") + R"({"name": "Nested)" + std::to_string(i) +
            R"(", "rect": {}, "components": [{"type": "Canvas", "fields": {"overrideSorting": true}}]})";
    return R"({"name": ")" + name + R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
        "components": [{"type": "UIBase", "fields": )" +
           uiBaseFields + R"(}, {"type": "Image", "fields": {"color": [1, 1, 1, 1]}}],
        "children": [)" +
           children + "]}";
}

class PanelFixture : public ContentFixture {
  protected:
    void SetUp() override {}  // each test packs its own panels with Start

    // Packs the templates (panel id -> template text), brings the content up and builds the scene.
    void Start(const std::map<UIPanelEnum, std::string>& panels) {
        Settings::Instance().Set("scriptKey", "DeckhandTestKey1");
        GameUtility::LoadSettings();
        const auto src = TempDir() / "src";
        WriteGameSource(src, VersionInfoText());
        WriteBytes(
            src / "pack.json",
            R"({"platform": "Android", "catalogId": "main", "versionInfo": "VersionInfo.json",
          "firstScene": "Launch/Launch.json",
          "bundles": [
            {"name": "launch.bundle", "builtIn": true,
             "assets": [{"src": "Launch", "address": "Scenes/{path}", "type": "GameObject"}]},
            {"name": "ui.bundle", "builtIn": true,
             "assets": [{"src": "Game", "address": "Assets/Game/{path}", "type": "GameObject"}]},
            {"name": "lua.bundle", "key": "lua",
             "assets": [{"src": "lua", "address": "Assets/RoreZOR/AssetsPackage/Lua/{path}.bytes", "encrypt": true}]},
            {"name": "config.bundle", "assets": [{"src": "Config", "address": "/Config/{path}"}]}]})");
        for (const auto& [id, text] : panels)
            WriteBytes(src / "Game" / (UIPanelPath::Get(id) + ".prefab"), text);
        auto packed = PackGameSource(src, TempDir() / "out");
        ASSERT_TRUE(packed.ok) << packed.error;
        peer = std::make_unique<ContentTestPeer>(TempDir() / "out/ServerData");
        Settings::Instance().Set("updateServerUrl", peer->BaseUrl());
        Settings::Instance().Set("catalogPublicKey", TestKey().publicHex);
        ConfigureContent();
        ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
        ASSERT_TRUE(RunRoutine(AssetBundleManager::Instance()->InitializeAsync()));
        engine::RegisterUiComponents();
        RegisterUIComponents();
        BuildScene();
    }

    void BuildScene() {
        engine::Device::SetScreenSize(100, 200);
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

    // Shows the panel and steps frames until its callback has run; the panel or null.
    UIBase* ShowAndWait(UIPanelEnum id) {
        bool called = false;
        UIBase* shown = nullptr;
        UIPanelManager::Instance().Show(id, [&](UIBase* ui) {
            called = true;
            shown = ui;
        });
        PumpUntil(Engine(), [&] { return called; });
        return shown;
    }
};

}  // namespace dh::test
