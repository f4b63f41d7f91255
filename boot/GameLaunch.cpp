/*
 * Boots the game from a template scene. RegisterComponents must run before LoadFirstScene, which
 * instantiates the template and finds the GameLaunch in it; Start then publishes the launch screen
 * and the asset sources and starts StartPVP. That routine awaits one stage after another,
 * reporting progress through SetLoading and WriteLoading. The isInit flag holds back Update's task
 * ticking until the stages before the scripts are done, and bInBack links a focus loss to the next
 * focus gain.
 */
#include "boot/GameLaunch.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "audio/AudioManager.h"
#include "boot/AssetBundleLuaSource.h"
#include "boot/GlobalSettings.h"
#include "boot/LuaManagerPVP.h"
#include "boot/LuaUpdater.h"  // before LuaManagerPVP.h, which needs the complete type
#include "config/ConfigManager.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleTableSource.h"
#include "content/ContentPackNames.h"
#include "content/VersionManager.h"
#include "core/AndroidVersionInfo.h"
#include "core/ApplicationPauseSignal.h"
#include "core/LogUtility.h"
#include "core/Settings.h"
#include "core/TaskManager.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/platform/CrashReporter.h"
#include "engine/ui/UiComponents.h"
#include "sdk/SDKManager.h"

namespace dh {
namespace {

AssetBundleLuaSource& LuaSource() {
    // LuaManagerPVP receives the address of this object, so it is a function static that outlives
    // the component.
    static AssetBundleLuaSource source;
    return source;
}

template <class T>
bool ReadRef(const nlohmann::json& fields, const char* name,
             const engine::ReferenceResolver& resolve, engine::Ref<T>& out, std::string& error) {
    // An absent field counts as success and leaves the reference as it was, so a template may omit
    // a widget; a present field must be a path to an object that carries a T.
    if (!fields.contains(name)) return true;
    if (!fields[name].is_string()) {
        error = std::string(name) + " must be an object path";
        return false;
    }
    auto* go = dynamic_cast<engine::GameObject*>(resolve(fields[name].get<std::string>()));
    T* component = go ? go->GetComponent<T>() : nullptr;
    if (!component) {
        error = std::string(name) + ": no " + engine::ShortTypeName(typeid(T)) + " at \"" +
                fields[name].get<std::string>() + "\"";
        return false;
    }
    out = component;
    return true;
}

}  // namespace

bool GameLaunch::ReadFields(engine::Component& component, const nlohmann::json& fields,
                            const engine::ReferenceResolver& resolve, std::string& error) {
    auto& launch = static_cast<GameLaunch&>(component);
    // The chain stops at the first bad field, so error describes that one and later fields stay
    // unread.
    return ReadRef(fields, "slider", resolve, launch.slider, error) &&
           ReadRef(fields, "sliderText", resolve, launch.sliderText, error) &&
           ReadRef(fields, "loadText", resolve, launch.loadText, error);
}

void GameLaunch::RegisterComponents() {
    engine::RegisterUiComponents();
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<GameLaunch>("GameLaunch", ReadFields);
    registry.Register<GlobalSettings>("GlobalSettings", GlobalSettings::ReadFields);
}

GameLaunch* GameLaunch::LoadFirstScene(const std::string& packageRoot, std::string& error) {
    const std::filesystem::path file = std::filesystem::path(packageRoot) / kFirstSceneFile;
    std::ifstream in(file, std::ios::binary);
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // check catches.
    const nlohmann::json tpl = nlohmann::json::parse(in, nullptr, false);
    if (!in || tpl.is_discarded()) {
        error = "cannot read the first scene " + file.string();
        return nullptr;
    }
    auto& engine = engine::Engine::Current();
    GameLaunch* launch = nullptr;
    engine.RegisterSceneBuilder("Launch", [&](engine::Scene&) {
        if (engine::GameObject* root = engine::ObjectTemplate::Instantiate(tpl, nullptr, error))
            launch = root->GetComponentInChildren<GameLaunch>(true);
    });
    engine.LoadSceneNow("Launch");
    // An error from Instantiate is kept; this message covers only a template that was built
    // without a GameLaunch inside.
    if (!launch && error.empty()) error = file.string() + " holds no GameLaunch";
    return launch;
}

void GameLaunch::Start() {
    ConfigureCrashReporter();

    instance_ = this;
    bInBack = false;
    ILaunchScreen::SetCurrent(this);
    // LoadRes reads the asset source and gives up without one, so it is set before the routine
    // starts.
    LuaManagerPVP::SetAssetSource(&LuaSource());
    ConfigManager::Instance().SetTableAssetSource(std::make_shared<AssetBundleTableSource>());
    StartCoroutine(StartPVP());
}

void GameLaunch::ConfigureCrashReporter() {
    const Settings& settings = Settings::Instance();
    auto& reporter = engine::CrashReporter::Instance();
    reporter.SetUploadUrl(settings.GetString("crashReporterUrl"));
    reporter.SetAppId(settings.GetString("crashReporterAppId"));
    reporter.SetSceneData(kRevisionKey, AndroidVersionInfo::RevisionHash);
    reporter.SetSceneData("APK BuildTime", AndroidVersionInfo::BuildTime);
    std::string error;
    if (!reporter.Install(error)) engine::Log::Warning(error);
    reporter.UploadPendingReports();  // earlier runs' reports; a failed one stays for the next run
}

void GameLaunch::OnDestroy() {
    // Clears the pointer only while it still refers to this screen, so a screen set later is not
    // unset.
    if (ILaunchScreen::Current() == this) ILaunchScreen::SetCurrent(nullptr);
}

engine::Routine GameLaunch::StartPVP() {
    SetLoading("更新配置", 1);
    isInit = true;
    // The manifest comes first because later stages read it: the SDK condition below and the Lua
    // bundle key both come from vInfo.
    co_await VersionManager::Instance().Init();

    const VersionInfo& v = VersionManager::Instance().vInfo;
    if (v.isSDKLogin && !v.isApp) {
        SetLoading("初始化sdk", 2);
        co_await SDKManager::Instance().InitSDK();
    }

    SetLoading("初始化资源管理", 4);
    co_await AssetBundleManager::Instance()->InitializeAsync();

    SetLoading("加载资源", 5);
    co_await LuaManagerPVP::Instance()->LoadRes();

    SetLoading("加载游戏配置", 6);
    co_await ConfigManager::Instance().InitConfigsAsync();

    SetLoading("加载游戏", 7);
    co_await LuaManagerPVP::Instance()->LoadAllAssetsAsync();

    SetLoading("加载游戏", 8);
    co_await AudioManager::Instance().Init();

    // Cleared before the scripts start, so delayed tasks tick from the next Update on.
    isInit = false;
    LuaManagerPVP::Instance()->OnInit();
    SetLoading("加载游戏", 9);
    LuaManagerPVP::Instance()->StartGame();
}

void GameLaunch::SetLoading(std::string_view des, float curIndex) {
    // Steps count out of 18 and the percentage rounds up: step 1 gives 5.56, shown as 6%, and step
    // 9, the last of StartPVP, gives 50%.
    const float f = curIndex / 18.0f;
    WriteLoading(des, std::to_string(static_cast<int>(std::ceil(f * 100.0f))) + "%", f);
}

// A screen whose widgets are not wired writes nothing rather than failing.
void GameLaunch::WriteLoading(std::string_view step, std::string_view percent, float fill) {
    if (loadText) loadText->SetText(std::string(step));
    if (sliderText) sliderText->SetText(std::string(percent));
    if (slider) slider->SetFillAmount(fill);
    if (onLoadingWritten) onLoadingWritten(*this);
}

void GameLaunch::Update() {
    if (!isInit) TaskManager::Instance().Update();
}

void GameLaunch::OnApplicationFocus(bool focusStatus) {
    if (!focusStatus) {
        // Set so that a focus gain with no earlier loss, such as one at start-up, does not raise
        // OnUpdateUserData.
        bInBack = true;
        SignalFactory::Create<ApplicationPauseSignal>().Dispatch(true);
    } else if (bInBack) {
        for (const auto& handler : *OnUpdateUserData.Snapshot()) handler();
        bInBack = false;
    }
}

void GameLaunch::OnApplicationPause(bool isPause) {
    SignalFactory::Create<ApplicationPauseSignal>().Dispatch(isPause);
}

}  // namespace dh
