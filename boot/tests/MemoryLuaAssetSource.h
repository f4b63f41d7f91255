/*
 * Stands in for the asset system behind the Lua host. A request to the source is recorded and
 * answered one frame later with a missing-key failure, another failure or the bundle, in that
 * order of precedence. The bundle then serves encrypted scripts from a map and records what is
 * asked for and released. Tests set the public fields beforehand and read the records afterwards;
 * the coroutines need a current engine that is being stepped.
 */
#pragma once
// An in-memory Lua bundle and asset source for the Lua host tests: script assets encrypted
// with the current script key, loads that complete a frame later, and scripted failures.
#include <map>
#include <string>
#include <vector>

#include "boot/ILuaAssetSource.h"
#include "boot/LuaManagerPVP.h"
#include "core/GameUtility.h"
#include "engine/core/Engine.h"

namespace dh::test {

class MemoryLuaBundle : public ILuaBundle {
  public:
    // `path` as the loader forms it: "Common/Main.lua".
    void AddScript(const std::string& path, std::string_view source) {
        // "GameMain.lua" is stored as "Assets/RoreZOR/AssetsPackage/Lua/GameMain.lua.bytes".
        // Encryption happens now, so a later key change makes the stored script unreadable; adding
        // the same path again replaces it.
        assets[LuaManagerPVP::luaAssetFolder + path + ".bytes"] = GameUtility::EncodeAES(source);
    }
    std::optional<std::string> LoadTextAsset(std::string_view name) override {
        // Recorded before the lookup, so names that are not found are listed too.
        loaded.emplace_back(name);
        auto it = assets.find(std::string(name));
        if (it == assets.end()) return std::nullopt;
        return it->second;
    }
    // Only records the name; the asset stays in the map and can be loaded again.
    void ReleaseTextAsset(std::string_view name) override { released.emplace_back(name); }
    size_t LoadedTextAssetCount() const override { return 0; }
    engine::AsyncOperationPtr LoadAllAssetsAsync() override {
        ++loadAllCalls;
        auto op = std::make_shared<engine::ManualOperation>();
        engine::Engine::Current().Routines().Start(FinishNextFrame(op), nullptr);
        return op;
    }

    std::map<std::string, std::string> assets;
    std::vector<std::string> loaded, released;
    int loadAllCalls = 0;

  private:
    // Takes the pointer by value, so the coroutine keeps the operation alive across the wait even
    // if the caller drops it.
    static engine::Routine FinishNextFrame(std::shared_ptr<engine::ManualOperation> op) {
        co_await engine::Wait::NextFrame();
        op->Finish();
    }
};

class MemoryLuaAssetSource : public ILuaAssetSource {
  public:
    std::string LuaBundleKey() override { return key; }
    std::shared_ptr<LuaBundleLoad> LoadBundlesAsync(const std::string& k) override {
        requestedKeys.push_back(k);
        auto load = std::make_shared<LuaBundleLoad>();
        // The caller gets the load unfinished, as with a real asynchronous load, and has to wait
        // for it.
        engine::Engine::Current().Routines().Start(Deliver(load), nullptr);
        return load;
    }
    engine::Routine ReloadManifest() override {
        ++manifestReloads;
        co_await engine::Wait::NextFrame();
    }
    engine::Routine FixContentCache() override {
        ++cacheFixes;
        co_await engine::Wait::NextFrame();
    }

    std::string key = "luascripts";
    std::shared_ptr<MemoryLuaBundle> bundle = std::make_shared<MemoryLuaBundle>();
    int missingKeyRounds = 0;  // loads failing with "No Location found for Key" first
    std::string otherFailure;  // then a failure with this message, when set
    std::vector<std::string> requestedKeys;
    int manifestReloads = 0, cacheFixes = 0;

  private:
    // Uses this object after the wait, so the source must still exist on the next frame. The
    // failure fields are read then too, not when the load was requested.
    engine::Routine Deliver(std::shared_ptr<LuaBundleLoad> load) {
        co_await engine::Wait::NextFrame();
        if (missingKeyRounds > 0) {
            --missingKeyRounds;
            load->Finish(false, "InvalidKeyException: No Location found for Key=" + key);
        } else if (!otherFailure.empty()) {
            load->Finish(false, otherFailure);
        } else {
            // The bundle is handed over before Finish, so whoever sees the load finished finds it
            // in place.
            load->Deliver(bundle);
            load->Finish(true);
        }
    }
};

}  // namespace dh::test
