#pragma once
// The Lua host: owns the process's one Lua environment (custom loader for the encrypted script
// assets of the Lua bundle, then the set-up the application hands in: native modules and
// bindings), loads the
// bundle during the launch, starts the common and game entry modules, forwards frame,
// scene-loaded and quit events to the scripts and carries framework-to-script messages.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boot/ILuaAssetSource.h"
#include "boot/LuaUpdater.h"
#include "core/ComponentSingleton.h"
#include "engine/core/Routine.h"
#include "lua/LuaEnv.h"

namespace dh {

class LuaManagerPVP : public ComponentSingleton<LuaManagerPVP> {
  public:
    static inline const std::string commonMainScriptName = "Common.Main";
    static inline const std::string gameMainScriptName = "GameMain";
    static inline const std::string hotfixMainScriptName = "Brane.HotfixMain";
    static inline const std::string luaAssetFolder = "Assets/RoreZOR/AssetsPackage/Lua/";

    static inline int32_t pvpVersion = -1;
    // The loaded Lua script bundle; null until LoadRes succeeds.
    static inline std::shared_ptr<ILuaBundle> luaAB;

    // Takes over the "pvpVersion" a game-center response carries (read with default -1).
    // Scripts pass the parsed response; the binding reads the number out of it, so the host
    // does not depend on the game-center client.
    static void SetPVPVersion(int32_t responsePvpVersion) { pvpVersion = responsePvpVersion; }

    // The content system's side of loading (null: LoadRes finds nothing).
    static void SetAssetSource(ILuaAssetSource* source) { assetSource_ = source; }
    // Fills every new environment after the script loader is installed: the native modules
    // and the bindings of the script-visible classes. The application hands it in, so the
    // host does not depend on the bindings (empty: a bare environment).
    using EnvironmentSetUp = std::function<void(lua::LuaEnv&)>;
    static void SetEnvironmentSetUp(EnvironmentSetUp setUp) {
        environmentSetUp_ = std::move(setUp);
    }

    void Init() override;
    void Dispose() override;

    // Loads the Lua bundle. A key the catalogs do not know is repaired by rounds of manifest
    // reload and cache rebuild, at most `luaRepairRounds` (setting; absent or negative: no
    // limit); any other failure ends the load. LuaBundleError() says why there is no bundle.
    engine::Routine LoadRes();
    // Empty once the Lua bundle is loaded; else why the last load failed.
    const std::string& LuaBundleError() const { return luaBundleError_; }
    engine::Routine LoadAllAssetsAsync();
    lua::LuaEnv* GetLuaEnv() const { return luaEnv.get(); }
    void OnInit();
    void StartGame();
    void ReloadScript(std::string_view scriptName);
    void SafeDoString(std::string_view scriptContent);
    void StartHotfix(bool restart);
    void StopHotfix();
    void Restart();
    void TrellCallLua(const std::string& method, const std::string& args);
    // The module loader: `filepath` becomes the script path (a.b.c → a/b/c.lua); returns the
    // decrypted script, or nothing (logged) when the asset is missing or does not decrypt.
    static std::optional<std::string> CustomLoader(std::string& filepath);

    bool HasGameStart() const { return hasGameStart_; }
    LuaUpdater* GetLuaUpdater() const { return luaUpdater.Get(); }
    void SetLuaUpdater(LuaUpdater* updater) { luaUpdater = updater; }

    // The one environment; null after a successful Dispose.
    std::unique_ptr<lua::LuaEnv> luaEnv;
    engine::Ref<LuaUpdater> luaUpdater;
    lua::LuaHandler<std::string, std::string> _trellCallLua;

  protected:
    void Update() override;
    void OnSceneLoaded(engine::Scene& scene) override;
    void OnApplicationQuit() override;

  private:
    void InitLuaEnv();
    void LoadScript(std::string_view scriptName);
    void LogException(const lua::LuaError& error);
    void DisposeRetired();

    bool hasGameStart_ = false;
    std::string luaBundleError_ = "the Lua bundle was not loaded";
    // Environments whose disposal had to wait for the Lua call running in them to return.
    std::vector<std::unique_ptr<lua::LuaEnv>> retired_;
    // Bundle loads are kept: the bundle stays loaded for the life of the process.
    static inline std::vector<std::shared_ptr<LuaBundleLoad>> bundleLoads_;
    static inline ILuaAssetSource* assetSource_ = nullptr;
    static inline EnvironmentSetUp environmentSetUp_;
};

}  // namespace dh
