// The launch sequence end to end: the first scene from the package, the real client against a
// loopback update server, the loading-screen steps, the repair round and the boot component's
// frame, focus and pause duties.
#include <gtest/gtest.h>

#include <fstream>

#include "boot/GameLaunch.h"
#include "boot/GlobalSettings.h"
#include "boot/LuaManagerPVP.h"
#include "boot/LuaUpdater.h"
#include "config/ConfigManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"
#include "core/AndroidVersionInfo.h"
#include "core/ApplicationPauseSignal.h"
#include "core/Settings.h"
#include "core/TaskManager.h"
#include "devserver/DevServer.h"
#include "devserver/crash/CrashReportStore.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/platform/CrashReporter.h"
#include "sdk/SDKManager.h"

using namespace dh;
using dh::engine::LogLevel;

namespace {

// Records every write to the loading screen (percentage label and step label together).
class RecordingLaunch : public GameLaunch {
  public:
    // Static because the component registry creates the instance, and the list has to be readable
    // without a pointer to it. SetUp clears it for each test.
    static inline std::vector<std::pair<std::string, std::string>> writes;
    void WriteLoading(std::string_view step, std::string_view percent, float fill) override {
        writes.emplace_back(std::string(step), std::string(percent));
        GameLaunch::WriteLoading(step, percent, fill);
    }
};

// Runs the launch with the recording class in place of GameLaunch, on top of the content fixture's
// package and update server.
class GameLaunchTest : public dh::test::ContentFixture {
  protected:
    void SetUp() override {
        ContentFixture::SetUp();
        RecordingLaunch::writes.clear();
        GameLaunch::onLoadingWritten = nullptr;
        // The order matters: the normal registration comes first, then the recording class takes
        // over the name "GameLaunch", so the scene file creates it without knowing.
        GameLaunch::RegisterComponents();
        engine::ComponentRegistry::Instance().Register<RecordingLaunch>("GameLaunch",
                                                                        GameLaunch::ReadFields);
    }
    void TearDown() override {
        // The callback is static and may hold references to a finished test's locals. The second
        // call puts the ordinary class back for other tests.
        GameLaunch::onLoadingWritten = nullptr;
        GameLaunch::RegisterComponents();
    }

    // The first scene from the package, the way `deckhand run` starts it.
    GameLaunch* StartScene() {
        std::string error;
        GameLaunch* launch =
            GameLaunch::LoadFirstScene((TempDir() / "out/Package").string(), error);
        EXPECT_TRUE(launch) << error;
        return launch;
    }

    bool RunUntilStarted() {
        return StepUntil([] {
            // While the launch has not yet created the manager the search gives null, which simply
            // counts as not started.
            auto* lua = engine::Engine::Current().FindObjectOfType<LuaManagerPVP>(true);
            return lua && lua->HasGameStart();
        });
    }

    // Leaves out the writes of the resource-update step, so the expected lists hold only the fixed
    // steps of the launch.
    std::vector<std::string> Percentages() const {
        std::vector<std::string> out;
        for (const auto& [step, percent] : RecordingLaunch::writes)
            if (step != "更新资源") out.push_back(percent);
        return out;
    }
};

TEST_F(GameLaunchTest, RunsEveryStepInOrderAndHandsOverToTheScripts) {
    std::vector<std::string> observed;  // what a display outside the engine sees
    GameLaunch::onLoadingWritten = [&observed](const GameLaunch& l) {
        if (l.loadText->GetText() != "更新资源") observed.push_back(l.sliderText->GetText());
    };
    GameLaunch* launch = StartScene();
    ASSERT_TRUE(launch);
    ASSERT_TRUE(RunUntilStarted());
    // The values fit n/18 rounded up: n = 1 gives 5.6, shown as 6%; n = 4 gives 22.2, shown as
    // 23%; n = 9 gives exactly 50%. The gap between 6% and 23% is where the optional SDK step (n =
    // 2) and the omitted update step lie.
    EXPECT_EQ(Percentages(),
              (std::vector<std::string>{"6%", "23%", "28%", "34%", "39%", "45%", "50%"}));
    // The outside observer reads the widgets, so equal lists show that it is called once per write
    // and after the labels have changed.
    EXPECT_EQ(observed, Percentages());
    std::vector<std::string> steps;
    // Collapses runs of the same label. Seven percentages remain outside the update step but only
    // five labels, so some steps write more than once.
    for (const auto& [step, percent] : RecordingLaunch::writes)
        if (steps.empty() || steps.back() != step) steps.push_back(step);
    EXPECT_EQ(steps, (std::vector<std::string>{"更新配置", "初始化资源管理", "更新资源", "加载资源",
                                               "加载游戏配置", "加载游戏"}));
    EXPECT_EQ(launch->loadText->GetText(), "加载游戏");
    EXPECT_EQ(launch->sliderText->GetText(), "50%");
    EXPECT_EQ(launch->slider->FillAmount(), 0.5f);
    EXPECT_FALSE(launch->isInit);
    EXPECT_EQ(GameLaunch::Instance(), launch);
    const auto& reporter = engine::CrashReporter::Instance();
    EXPECT_EQ(reporter.AppId(), Settings::Instance().GetString("crashReporterAppId"));
    EXPECT_EQ(reporter.UploadUrl(), Settings::Instance().GetString("crashReporterUrl"));
    EXPECT_EQ(reporter.SceneData().at(GameLaunch::kRevisionKey), AndroidVersionInfo::RevisionHash);
    EXPECT_EQ(reporter.SceneData().at("APK BuildTime"), AndroidVersionInfo::BuildTime);
    EXPECT_TRUE(reporter.IsInstalled());

    // The scripts really ran: the entry module set its global.
    LuaManagerPVP::Instance()->SafeDoString("assert(game_started and common_loaded)");
    // SafeDoString returns nothing, so a failed Lua assert has to be found in the error log.
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "brane exception"), 0u);
    EXPECT_NE(LuaManagerPVP::luaAB, nullptr);
}

TEST_F(GameLaunchTest, UploadsTheCrashReportsOfEarlierRunsAtStart) {
    dh::test::TempFolder received;
    devserver::CrashReportStore store(received.Path());
    devserver::DevServer crashServer;
    store.Mount(crashServer.Routes(), "/crash/");
    ASSERT_GT(crashServer.Start("127.0.0.1", 0), 0);
    // Set before the scene starts, because the launch passes this setting on to the reporter.
    Settings::Instance().Set("crashReporterUrl", crashServer.BaseUrl() + "crash/");
    const std::filesystem::path earlier =
        TempDir() / engine::CrashReporter::kFolderName / "20261224T150000Z-1.json";
    std::filesystem::create_directories(earlier.parent_path());
    const nlohmann::json report = {{"format", engine::CrashReporter::kReportFormat},
                                   {"userId", "earlier"}};
    std::ofstream(earlier) << report.dump();

    StartScene();
    // The file goes away only after the server has accepted it, so its disappearance marks the end
    // of the upload.
    ASSERT_TRUE(StepUntil([&] { return !std::filesystem::exists(earlier); }));
    std::vector<nlohmann::json> stored;
    for (const auto& entry : std::filesystem::directory_iterator(received.Path()))
        stored.push_back(nlohmann::json::parse(std::ifstream(entry.path())));
    ASSERT_EQ(stored.size(), 1u);
    // The planted report has no application id of its own; the stored one comes from the settings
    // of this launch.
    EXPECT_EQ(stored[0]["appId"], Settings::Instance().GetString("crashReporterAppId"));
    EXPECT_EQ(stored[0]["report"]["userId"], "earlier");
}

// Repeats the launch with a version manifest that asks for the SDK login.
class SdkLaunchTest : public GameLaunchTest {
  protected:
    void TearDown() override {
        // Settings are shared by the whole process; without this reset later tests would launch
        // with the SDK library configured.
        Settings::Instance().Set("sdkLibrary", nullptr);
        GameLaunchTest::TearDown();
    }
    std::string VersionInfoText() const override {
        return R"({"luaBundleName": "lua", "isSDKLogin": true, "isApp": false})";
    }
};

// The SDK step initialises the stand-in SDK library and waits for its automatic login.
TEST_F(SdkLaunchTest, SdkStepShowsTwelvePercentWhenTheManifestAsksForIt) {
    Settings::Instance().Set("sdkLibrary", DH_SDK_LIBRARY);
    Settings::Instance().Set("sdkSharedKey", "launch-test-key");
    StartScene();
    ASSERT_TRUE(RunUntilStarted());
    EXPECT_TRUE(SDKManager::Instance().bDone);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Init Complete"));
    // The same list as the default launch plus 12%, which is 2/18 = 11.1 rounded up.
    EXPECT_EQ(Percentages(),
              (std::vector<std::string>{"6%", "12%", "23%", "28%", "34%", "39%", "45%", "50%"}));
}

TEST_F(GameLaunchTest, SdkStepIsSkippedWithTheDefaultManifest) {
    StartScene();
    ASSERT_TRUE(RunUntilStarted());
    EXPECT_FALSE(SDKManager::Instance().bDone);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "OnInitComplete:"), 0u);
}

// Nothing is expected to listen on that port, so every manifest download fails and the launch must
// keep retrying without moving on.
TEST_F(GameLaunchTest, UpdateServerDownKeepsTheFirstStepAndLogsEveryAttempt) {
    Settings::Instance().Set("updateServerUrl", "http://127.0.0.1:1/");
    GameLaunch* launch = StartScene();
    for (int i = 0; i < 60; ++i) {
        Step();
        // Gives the network client time between frames to finish the failed request; frames alone
        // could run out before enough attempts were made.
        engine::HttpClient::Instance().Wait(5);
    }
    EXPECT_EQ(Percentages(), std::vector<std::string>{"6%"});
    EXPECT_EQ(launch->loadText->GetText(), "更新配置");
    EXPECT_TRUE(launch->isInit);
    // A lower bound, since the number of attempts that fit into 60 frames depends on timing.
    EXPECT_GE(log.CountPrefix(LogLevel::Error, "下载 VersionInfo 失败"), 5u);
}

TEST_F(GameLaunchTest, MissingLuaBundleKeyIsRepairedByAnotherRound) {
    // The first catalog check fails, so the device keeps the package's catalog, which has no
    // "lua" key: LoadRes must re-read the manifest, rebuild the cache and try again.
    peer->FailNext("catalog_main.hash", 1, 500);
    StartScene();
    ASSERT_TRUE(RunUntilStarted());
    // One request from the normal launch and one from a single repair round. A third would mean
    // that the repair went on after the key was found.
    EXPECT_EQ(peer->CountRequests("VersionInfo.json"), 2u);
    EXPECT_EQ(peer->CountRequests("catalog_main.hash"), 2u);
    EXPECT_NE(LuaManagerPVP::luaAB, nullptr);
    LuaManagerPVP::Instance()->SafeDoString("assert(game_started)");
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "brane exception"), 0u);
}

TEST_F(GameLaunchTest, DelayedTasksWaitForTheEndOfTheLaunch) {
    GameLaunch* launch = StartScene();
    bool ran = false;
    Step();
    ASSERT_TRUE(launch->isInit);
    // With a delay of zero the task is due at once, so only the running launch can hold it back
    // during the next three frames.
    TaskManager::Instance().AddTask(0.0f, [&] { ran = true; });
    StepFrames(3);
    EXPECT_FALSE(ran);
    ASSERT_TRUE(RunUntilStarted());
    Step();
    EXPECT_TRUE(ran);
}

TEST_F(GameLaunchTest, FocusAndPauseBecomePauseSignalsAndUserDataRefresh) {
    GameLaunch* launch = StartScene();
    Step();
    std::vector<bool> signals;
    Handler<bool> onPause([&](bool p) { signals.push_back(p); });
    auto& signal = SignalFactory::Create<ApplicationPauseSignal>();
    signal.AddListener(onPause);
    int refreshes = 0;
    Handler<> onRefresh([&] { ++refreshes; });
    GameLaunch::OnUpdateUserData.Append(onRefresh);

    Engine().SetApplicationFocus(true);  // gained without a loss: nothing
    EXPECT_EQ(refreshes, 0);
    Engine().SetApplicationFocus(false);
    EXPECT_TRUE(launch->bInBack);
    Engine().SetApplicationFocus(true);
    EXPECT_FALSE(launch->bInBack);
    EXPECT_EQ(refreshes, 1);
    Engine().SetApplicationPause(true);
    Engine().SetApplicationPause(false);
    // Losing focus sends true, and the pause then sends true and false. Regaining focus sends no
    // signal; it shows up as the one user-data refresh instead.
    EXPECT_EQ(signals, (std::vector<bool>{true, true, false}));

    // Both lists outlive the test, while the handlers refer to its locals, so they have to be
    // taken out again.
    signal.RemoveListener(onPause);
    GameLaunch::OnUpdateUserData.RemoveLast(onRefresh);
}

TEST_F(GameLaunchTest, SetLoadingRoundsUpAndSurvivesUnwiredWidgets) {
    auto* bare = Engine().CreateGameObject("Bare")->AddComponent<GameLaunch>();
    bare->SetLoading("x", 6);  // nothing wired: no crash
    GameLaunch* launch = StartScene();
    launch->SetLoading("步骤", 3);
    // 3/18 is 16.67%: the label rounds up to 17% while the bar keeps the exact fraction.
    EXPECT_EQ(launch->sliderText->GetText(), "17%");
    EXPECT_EQ(launch->loadText->GetText(), "步骤");
    EXPECT_FLOAT_EQ(launch->slider->FillAmount(), 3.0f / 18.0f);
}

// GlobalSettings: a built-in bundle with two object templates, read from the package.
class GlobalSettingsTest : public dh::test::EngineFixture {
  protected:
    void SetUp() override {
        const auto src = TempDir() / "src";
        // The address pattern puts the file's path behind "T/", so t/A.json is later asked for as
        // "T/A.json".
        dh::test::WriteBytes(src / "pack.json", R"({"platform": "Android", "catalogId": "main",
          "bundles": [{"name": "t.bundle", "builtIn": true,
                       "assets": [{"src": "t", "address": "T/{path}", "type": "GameObject"}]}]})");
        dh::test::WriteBytes(src / "t/A.json", R"({"name": "A"})");
        dh::test::WriteBytes(src / "t/B.json", R"({"name": "B"})");
        auto packed = dh::test::PackTestContent(src, TempDir() / "out");
        ASSERT_TRUE(packed.ok) << packed.error;
        auto& cs = engine::ContentSystem::Instance();
        const auto android = TempDir() / "out/Package/Android";
        // Roots, key, cache folder and request override are all in place before InitializeAsync,
        // which relies on them.
        cs.SetBuiltInRoot((TempDir() / "out/Package").string());
        cs.SetPublicKey(dh::test::TestKey().publicHex);
        cs.SetCacheFolder((TempDir() / "cache").string());
        // Points each web request at the bundle file in the local package, so no server is needed.
        // The path is captured by value because the override lives on after SetUp returns.
        cs.SetWebRequestOverride(
            [android](engine::ContentRequest& r) { r.url = (android / "t.bundle").string(); });
        ASSERT_EQ(cs.InitializeAsync()->Status(), engine::OperationStatus::Succeeded);
        settings = Engine().CreateGameObject("Settings")->AddComponent<GlobalSettings>();
    }

    // Clicks and waits for the instantiation; the new object, or null.
    engine::GameObject* ClickAndWait(const std::string& name) {
        settings->Click();
        StepUntil([&] { return Engine().Find(name) != nullptr; });
        return Engine().Find(name);
    }

    GlobalSettings* settings = nullptr;
};

TEST_F(GlobalSettingsTest, ClickPicksTheTemplateByWholeSecondsAndPlacesIt) {
    settings->Click();  // empty list: nothing
    StepFrames(3);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "Instantiate from addresabe complete"), 0u);

    settings->list = {"T/A.json", "T/B.json"};
    engine::GameObject* a = ClickAndWait("A");  // second 0: the first
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(70.0f, 60.0f, 40.0f));
    // A full second moves the clock from second 0 into second 1, provided that the frames spent
    // waiting for the first object stayed well under a second.
    StepSeconds(1.0);
    EXPECT_TRUE(ClickAndWait("B"));  // second 1: the second
    // One message per created object; the click on the empty list added none.
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "Instantiate from addresabe complete"), 2u);
}

TEST_F(GlobalSettingsTest, MissingTemplateLogsNothing) {
    settings->list = {"T/Missing.json"};
    settings->Click();
    StepFrames(5);
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "Instantiate from addresabe complete"), 0u);
    // An empty prefix matches every message, so this demands that no error at all was logged.
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, ""), 0u);
}

}  // namespace
