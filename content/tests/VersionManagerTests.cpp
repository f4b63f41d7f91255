// The version manifest: defaults, parsing, the request URL and the unlimited retry.
#include <gtest/gtest.h>

#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"
#include "core/CoroutineManager.h"
#include "core/Settings.h"
#include "core/UtilCrypt.h"

using namespace dh;
using dh::engine::LogLevel;

namespace {

class VersionManagerTest : public dh::test::ContentFixture {};

TEST_F(VersionManagerTest, DefaultsComeFromTheSettings) {
    // Set before Defaults() is called, because the record takes its values from the settings at
    // that moment.
    Settings::Instance().Set("appProfiles.Tovask.appId", "T-1");
    VersionInfo v = VersionInfo::Defaults();
    EXPECT_EQ(v.luaBundleName, "");
    EXPECT_TRUE(v.isTovask);
    EXPECT_FALSE(v.isTest);
    EXPECT_TRUE(v.isSDKLogin);
    EXPECT_TRUE(v.isApp);
    EXPECT_EQ(v.version, "1.0.9");
    EXPECT_EQ(v.appIdTovask, "T-1");
    EXPECT_EQ(v.ABCDN, peer->BaseUrl());
    EXPECT_EQ(VersionManager::Instance().appCDN, peer->BaseUrl());
    EXPECT_EQ(VersionManager::Instance().versionFile, "Android/VersionInfo.json");
}

TEST_F(VersionManagerTest, MissingKeysKeepDefaultsAndWrongTypesAreRefused) {
    std::string error;
    // Only three keys are given: version and isApp are absent and must come out as "1.0.9" and
    // true.
    auto v = VersionInfo::Parse(
        R"({"luaBundleName": "lua", "isTovask": false, "appIdPellin": "P-9"})", error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->luaBundleName, "lua");
    EXPECT_EQ(v->version, "1.0.9");
    EXPECT_TRUE(v->isApp);
    // Two values of the wrong type, a root that is an array, and a text that breaks off: each must
    // yield no record and an error with the same prefix.
    for (const char* bad : {R"({"isApp": "yes"})", R"({"version": 3})", "[1]", "{"}) {
        EXPECT_FALSE(VersionInfo::Parse(bad, error)) << bad;
        EXPECT_TRUE(error.starts_with("VersionInfo: ")) << error;
    }
}

TEST_F(VersionManagerTest, DownloadsWithATimeStampAndParses) {
    dh::test::WriteBytes(
        ServerFile("Android/VersionInfo.json"),
        R"({"luaBundleName": "lua", "isTovask": false, "appIdPellin": "P-9", "appNamePellin": "Pel"})");
    // Fixes the clock so the time stamp in the query can be predicted. The check compares its
    // beginning, since further digits may follow the seconds.
    Engine().SetWallClockBase(1700000000);
    auto& vm = VersionManager::Instance();
    ASSERT_TRUE(RunRoutine(vm.Init()));
    EXPECT_TRUE(vm.bDone);
    auto seen = peer->Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/Android/VersionInfo.json");
    EXPECT_TRUE(seen[0].query.starts_with("v=1700000000")) << seen[0].query;
    EXPECT_EQ(vm.vInfo.luaBundleName, "lua");
    // With isTovask false, the getters answer from the Pellin fields of the manifest.
    EXPECT_EQ(vm.GetAppID(), "P-9");
    EXPECT_EQ(vm.GetAppName(), "Pel");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "download test config success:" + vm.versionData));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "vInfo:lua"));
}

TEST_F(VersionManagerTest, ErrorsAreRetriedAtOnceWithOneLinePerAttempt) {
    // Three refused answers and then a good one make four requests but three error lines, as the
    // successful attempt logs no error.
    peer->FailNext("VersionInfo.json", 3, 404);
    auto& vm = VersionManager::Instance();
    ASSERT_TRUE(RunRoutine(vm.Init()));
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "下载 VersionInfo 失败"), 3u);
    // The reason follows the message directly, with no separator between them.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "下载 VersionInfo 失败HTTP/1.1 404 Not Found"));
    EXPECT_EQ(peer->CountRequests("VersionInfo.json"), 4u);
    EXPECT_EQ(vm.vInfo.luaBundleName, "lua");
}

TEST_F(VersionManagerTest, UnreachableServerKeepsRetryingAndNeverFinishes) {
    auto& vm = VersionManager::Instance();
    // Changed on the instance before Init, which builds its request address from it.
    vm.appCDN = "http://127.0.0.1:1/";  // nothing listens there
    bool finished = false;
    // The manager and the flag are passed as parameters because a coroutine keeps its parameters
    // in its own frame. Captures would live in the temporary lambda, which is gone once this
    // statement ends, while the routine is still running.
    dh::CoroutineManager::StartCoroutine([](VersionManager& m, bool& done) -> dh::engine::Routine {
        co_await m.Init();
        done = true;
    }(vm, finished));
    for (int i = 0; i < 60; ++i) {
        Step();
        // Gives the refused connection time to be reported, so that the next frame can start
        // another attempt.
        dh::engine::HttpClient::Instance().Wait(5);
    }
    EXPECT_FALSE(finished);
    EXPECT_FALSE(vm.bDone);
    size_t attempts = log.CountPrefix(LogLevel::Error, "下载 VersionInfo 失败");
    EXPECT_GE(attempts, 5u);
    // The limit is the 60 stepped frames plus one for an attempt made as the coroutine starts.
    EXPECT_LE(attempts, 61u);  // at most one attempt per frame
}

TEST_F(VersionManagerTest, AStalledManifestTimesOutAndIsFetchedAgain) {
    Settings::Instance().Set("contentStallTimeout", 1);
    peer->StallNext("VersionInfo.json", 0);  // headers, then nothing
    auto& vm = VersionManager::Instance();
    // The result is kept instead of asserted here, because a failing ASSERT leaves the test at
    // once and would skip releasing the stall and resetting the timeout.
    const bool finished = RunRoutine(vm.Init());
    peer->ReleaseStalls();
    Settings::Instance().Set("contentStallTimeout", nullptr);
    ASSERT_TRUE(finished);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "下载 VersionInfo 失败Operation too slow"), 1u);
    // One request that stalled and one that succeeded.
    EXPECT_EQ(peer->CountRequests("VersionInfo.json"), 2u);
    EXPECT_EQ(vm.vInfo.luaBundleName, "lua");
}

// The manifest's isTest picks the key the game-center requests are encrypted with.
TEST_F(VersionManagerTest, TheManifestSelectsTheGameCenterKey) {
    auto& vm = VersionManager::Instance();
    EXPECT_FALSE(UtilCrypt::TestMode());  // the built-in defaults: a release build
    for (const bool isTest : {true, false}) {
        // Starts from the opposite mode, so the expected value can only come from loading the
        // manifest: for isTest true the mode is false beforehand.
        UtilCrypt::SetTestMode(!isTest);
        dh::test::WriteBytes(ServerFile("Android/VersionInfo.json"),
                             std::string(R"({"luaBundleName": "lua", "isTest": )") +
                                 (isTest ? "true" : "false") + "}");
        // The second pass calls Init on an instance that has already finished once, so it has to
        // fetch and apply the manifest again.
        ASSERT_TRUE(RunRoutine(vm.Init()));
        EXPECT_EQ(UtilCrypt::TestMode(), isTest);
        // The release key is joined from three settings, and their order matters.
        const std::string key = isTest ? Settings::Instance().GetString("testKey")
                                       : Settings::Instance().GetString("releaseKeyPrefix") +
                                             Settings::Instance().GetString("releaseKeyStored") +
                                             Settings::Instance().GetString("releaseKeySuffix");
        ASSERT_FALSE(key.empty());
        // EncodeAES chooses its key by the current mode, while the decryption below is handed the
        // expected key. Getting the text back shows that the mode selected that key.
        auto bytes = UtilCrypt::Base64Decode(UtilCrypt::EncodeAES("device-key"));
        ASSERT_TRUE(bytes);
        std::string error;
        EXPECT_EQ(UtilCrypt::AesCbcDecrypt(*bytes, key, &error), "device-key") << isTest;
    }
}

TEST_F(VersionManagerTest, UnparsableManifestFinishesInitAndKeepsThePreviousRecord) {
    dh::test::WriteBytes(ServerFile("Android/VersionInfo.json"), "not json");
    auto& vm = VersionManager::Instance();
    // Differs from both the default "" and the usual "lua", so finding it afterwards shows that
    // the record was left alone.
    vm.vInfo.luaBundleName = "previous";
    ASSERT_TRUE(RunRoutine(vm.Init()));
    // Unlike an HTTP error, a text that cannot be parsed is not retried: Init finishes, and
    // versionData holds the raw text.
    EXPECT_TRUE(vm.bDone);
    EXPECT_EQ(vm.versionData, "not json");
    EXPECT_EQ(vm.vInfo.luaBundleName, "previous");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "VersionInfo: not a JSON object"));
}

}  // namespace
