#pragma once
// A packed game-shaped content set served on loopback, with the settings and the content
// system pointed at it. Used by the content tests and the launch tests.
#include <gtest/gtest.h>

#include "content/ContentPackNames.h"
#include "content/tests/ContentTestPeer.h"
#include "core/GameUtility.h"
#include "core/Settings.h"
#include "engine/content/ContentSystem.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {

// The first scene: the boot component and its loading screen.
inline constexpr const char* kLaunchTemplate = R"({"name": "Launch",
  "components": [{"type": "GameLaunch",
                  "fields": {"slider": "Canvas/Bar", "sliderText": "Canvas/Percent", "loadText": "Canvas/Step"}}],
  "children": [{"name": "Canvas", "children": [
    {"name": "Bar", "components": [{"type": "Image", "fields": {"fillAmount": 0}}]},
    {"name": "Percent", "components": [{"type": "Text"}]},
    {"name": "Step", "components": [{"type": "Text"}]}]}]})";

// pack.json of the game-shaped source: a built-in launch bundle, the encrypted Lua bundle
// (key "lua"), a table bundle and an "extra" bundle with a large filler.
inline void WriteGameSource(const std::filesystem::path& src,
                            const std::string& versionInfo = R"({"luaBundleName": "lua"})") {
    WriteBytes(src / "pack.json",
               R"({"platform": "Android", "catalogId": "main", "versionInfo": "VersionInfo.json",
      "firstScene": "Launch/Launch.json",
      "bundles": [
        {"name": "launch.bundle", "builtIn": true,
         "assets": [{"src": "Launch", "address": "Scenes/{path}", "type": "GameObject"}]},
        {"name": "lua.bundle", "key": "lua",
         "assets": [{"src": "lua", "address": "Assets/RoreZOR/AssetsPackage/Lua/{path}.bytes", "encrypt": true}]},
        {"name": "config.bundle",
         "assets": [{"src": "Config", "address": "/Config/{path}"}]},
        {"name": "extra.bundle",
         "assets": [{"src": "extra", "address": "{path}"}]}]})");
    WriteBytes(src / "VersionInfo.json", versionInfo);
    WriteBytes(src / "Launch/Launch.json", kLaunchTemplate);
    WriteBytes(src / "lua/Common/Main.lua", "common_loaded = true\n");
    WriteBytes(src / "lua/GameMain.lua",
               "GameMain = {}\nfunction GameMain.Start() game_started = true end\n");
    WriteBytes(src / "Config/Table.csv", "id,name\n1,one\n");
    // The game's start-up tables.
    for (const auto& e : std::filesystem::directory_iterator(SourceDir() / "demo/Config"))
        std::filesystem::copy_file(e.path(), src / "Config" / e.path().filename());
    WriteBytes(src / "extra/Lua/x.bytes", "short path");
    WriteBytes(src / "extra/Assets/RoreZOR/AssetsPackage/Lua/x.bytes", "fixed path");
    std::string blob(300000, '\0');
    uint32_t x = 7;
    for (auto& c : blob) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteBytes(src / "extra/blob.bin", blob);
}

inline engine::PackResult PackGameSource(const std::filesystem::path& src,
                                         const std::filesystem::path& out) {
    engine::PackOptions options{
        src, out, TestKey().privatePem,
        [](std::string_view s) { return std::optional<std::string>(GameUtility::EncodeAES(s)); },
        ContentPackNames()};
    return engine::PackContent(options);
}

class ContentFixture : public EngineFixture {
  protected:
    void SetUp() override {
        Settings::Instance().Set("scriptKey", "DeckhandTestKey1");
        GameUtility::LoadSettings();
        WriteGameSource(TempDir() / "src", VersionInfoText());
        auto packed = PackGameSource(TempDir() / "src", TempDir() / "out");
        ASSERT_TRUE(packed.ok) << packed.error;
        peer = std::make_unique<ContentTestPeer>(TempDir() / "out/ServerData");
        Settings::Instance().Set("updateServerUrl", peer->BaseUrl());
        Settings::Instance().Set("catalogPublicKey", TestKey().publicHex);
        ConfigureContent();
    }

    // The manifest this fixture packs (tests may override).
    virtual std::string VersionInfoText() const { return R"({"luaBundleName": "lua"})"; }

    void ConfigureContent() {
        auto& cs = engine::ContentSystem::Instance();
        cs.SetBuiltInRoot((TempDir() / "out/Package").string());
        cs.SetCacheFolder((TempDir() / "cache").string());
    }

    // Runs the routine to its end on a holder component, pumping the network.
    bool RunRoutine(engine::Routine routine) {
        auto* holder = Engine().CreateGameObject("RoutineHolder")->AddComponent<Holder>();
        auto handle = holder->StartCoroutine(std::move(routine));
        return StepUntil([&] { return !handle.IsRunning(); });
    }

    std::filesystem::path ServerFile(const std::string& relative) const {
        return TempDir() / "out/ServerData" / relative;
    }

    std::unique_ptr<ContentTestPeer> peer;

  private:
    class Holder : public engine::Component {};
};

}  // namespace dh::test
