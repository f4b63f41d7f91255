/*
 * Owns the Lua interpreter and drives the game's scripts through it. LoadRes obtains the script
 * bundle, OnInit runs the common script and attaches the updater, and StartGame runs the main
 * script and fetches the handler used by TrellCallLua. A require that reaches CustomLoader reads
 * and decrypts the script from the shared luaAB, so the bundle must be there before OnInit. An
 * environment that cannot close yet moves to retired_, and Update retries it there.
 */
#include "boot/LuaManagerPVP.h"

#include <algorithm>

#include "boot/LuaUpdater.h"
#include "core/GameUtility.h"
#include "core/Settings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace dh {
namespace {

// Fills the first {0} only; a format without one comes back unchanged.
std::string Replace(std::string_view format, std::string_view value) {
    std::string out(format);
    const size_t at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, value);
    return out;
}

// The coroutine holds the bundle by shared pointer, so it survives the wait even if luaAB is
// replaced meanwhile.
engine::Routine ReleaseAfterOneSecond(std::shared_ptr<ILuaBundle> bundle, std::string assetName) {
    co_await engine::Wait::Seconds(1.0f);
    bundle->ReleaseTextAsset(assetName);
}

}  // namespace

void LuaManagerPVP::Init() {
    ComponentSingleton<LuaManagerPVP>::Init();
    InitLuaEnv();
}

void LuaManagerPVP::InitLuaEnv() {
    // An environment whose disposal was refused is closed once its running call returns.
    if (luaEnv) retired_.push_back(std::move(luaEnv));
    luaEnv = std::make_unique<lua::LuaEnv>();
    hasGameStart_ = false;
    luaEnv->AddLoader(&LuaManagerPVP::CustomLoader);
    if (environmentSetUp_) environmentSetUp_(*luaEnv);
}

engine::Routine LuaManagerPVP::LoadRes() {
    // A negative value, the default, sets no limit on repairs. With 2, rounds 0 and 1 repair and
    // round 2 gives up, which makes three loads and two repairs.
    const int32_t maxRounds = Settings::Instance().GetInt("luaRepairRounds", -1);
    // Rounds of repair until the key is found, the load fails for another reason or the
    // rounds run out.
    for (int32_t round = 0;; ++round) {
        ILuaAssetSource* source = assetSource_;
        if (!source) {
            luaBundleError_ = "no content source for the Lua bundle";
            co_return;
        }
        // The key is read again in each round, since a reloaded manifest may name another bundle.
        std::shared_ptr<LuaBundleLoad> load = source->LoadBundlesAsync(source->LuaBundleKey());
        // Set before the await, because Deliver drops a bundle when no callback is present.
        load->SetOnBundle([](const std::shared_ptr<ILuaBundle>& bundle) { luaAB = bundle; });
        bundleLoads_.push_back(load);
        co_await std::static_pointer_cast<engine::AsyncOperation>(load);
        if (load->Succeeded()) {
            luaBundleError_.clear();
            co_return;
        }
        luaBundleError_ = load->ExceptionMessage().empty() ? "the Lua bundle did not load"
                                                           : load->ExceptionMessage();
        // Only a key unknown to the catalogs leads to a repair round; other failures return with
        // their text in luaBundleError_.
        const bool keyMissing =
            load->ExceptionMessage().find("No Location found for Key") != std::string::npos;
        if (!keyMissing || (maxRounds >= 0 && round >= maxRounds)) co_return;
        co_await source->ReloadManifest();
        co_await source->FixContentCache();
    }
}

engine::Routine LuaManagerPVP::LoadAllAssetsAsync() {
    if (!luaAB) co_return;
    co_await luaAB->LoadAllAssetsAsync();
}

void LuaManagerPVP::OnInit() {
    if (!luaEnv) return;
    LoadScript(commonMainScriptName);
    LuaUpdater* updater = GetGameObject().GetComponent<LuaUpdater>();
    if (!updater) updater = GetGameObject().AddComponent<LuaUpdater>();
    luaUpdater = updater;
    updater->Restart(luaEnv.get());
}

void LuaManagerPVP::StartGame() {
    if (!luaEnv) return;
    LoadScript(gameMainScriptName);
    SafeDoString("GameMain.Start()");
    hasGameStart_ = true;
    // GameMain.Start may itself dispose the environment, so the pointer is tested again.
    if (luaEnv) _trellCallLua = luaEnv->GetHandler<std::string, std::string>("TrellCallLua");
}

void LuaManagerPVP::LoadScript(std::string_view scriptName) {
    SafeDoString(Replace("require('{0}')", scriptName));
}

void LuaManagerPVP::ReloadScript(std::string_view scriptName) {
    // Lua's require returns the cached module while package.loaded holds it; clearing the entry
    // makes the script run again.
    SafeDoString(Replace("package.loaded['{0}'] = nil", scriptName));
    LoadScript(scriptName);
}

void LuaManagerPVP::SafeDoString(std::string_view scriptContent) {
    if (!luaEnv) return;
    if (auto error = luaEnv->DoString(scriptContent, "chunk")) LogException(*error);
}

void LuaManagerPVP::LogException(const lua::LuaError& error) {
    lua::LogLuaError("brane exception : ", error, "\n ");
}

void LuaManagerPVP::StartHotfix(bool restart) {
    if (!luaEnv) return;
    if (restart) {
        StopHotfix();
        ReloadScript(hotfixMainScriptName);
    } else {
        LoadScript(hotfixMainScriptName);
    }
    SafeDoString("HotfixMain.Start()");
}

void LuaManagerPVP::StopHotfix() {
    SafeDoString("HotfixMain.Stop()");
}

// Leaves the game main script unloaded: scene and quit events are not forwarded and TrellCallLua
// does nothing until StartGame runs again.
void LuaManagerPVP::Restart() {
    StopHotfix();
    Dispose();
    InitLuaEnv();
    OnInit();
}

void LuaManagerPVP::Dispose() {
    // The updater was given a raw pointer to the environment, so it is told before that
    // environment goes away.
    if (LuaUpdater* updater = luaUpdater.Get()) updater->OnDispose();
    if (luaEnv && luaEnv->Busy()) {
        // Called from a script: the interpreter closes once the running call has returned.
        retired_.push_back(std::move(luaEnv));
    } else if (luaEnv) {
        std::string error;
        if (luaEnv->Dispose(error)) {
            luaEnv.reset();
        } else {
            LogException({error, ""});
        }
    }
    _trellCallLua = {};
}

void LuaManagerPVP::TrellCallLua(const std::string& method, const std::string& args) {
    if (!_trellCallLua) return;
    if (auto error = _trellCallLua(method, args)) LogException(*error);
}

std::optional<std::string> LuaManagerPVP::CustomLoader(std::string& filepath) {
    // For module game.main, filepath becomes game/main.lua and the asset name is luaAssetFolder
    // followed by game/main.lua.bytes. The changed filepath goes back to the caller.
    std::replace(filepath.begin(), filepath.end(), '.', '/');
    filepath += ".lua";
    const std::string assetName = Replace(luaAssetFolder + "{0}.bytes", filepath);
    if (std::shared_ptr<ILuaBundle> bundle = luaAB) {
        if (std::optional<std::string> bytes = bundle->LoadTextAsset(assetName)) {
            if (std::optional<std::string> plain = GameUtility::DecodeAES(*bytes)) {
                engine::Engine::Current().Routines().Start(ReleaseAfterOneSecond(bundle, assetName),
                                                           nullptr);
                return plain;
            }
        }
    }
    engine::Log::Error("Load lua script failed : " + assetName +
                       ", You should preload lua assetbundle first!!!");
    return std::nullopt;
}

void LuaManagerPVP::Update() {
    DisposeRetired();
    if (luaEnv) luaEnv->Tick();
}

void LuaManagerPVP::DisposeRetired() {
    std::erase_if(retired_, [](const std::unique_ptr<lua::LuaEnv>& env) {
        std::string error;
        return env->Dispose(error);
    });
}

void LuaManagerPVP::OnSceneLoaded(engine::Scene&) {
    // The hasGameStart_ flag keeps out scene loads that come before GameMain.Start has returned.
    if (luaEnv && hasGameStart_) SafeDoString("GameMain.OnLevelWasLoaded()");
}

void LuaManagerPVP::OnApplicationQuit() {
    if (luaEnv && hasGameStart_) SafeDoString("GameMain.OnApplicationQuit()");
}

}  // namespace dh
