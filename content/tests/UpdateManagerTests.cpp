// The content update against the loopback server: built-in list, request rewrite, catalog
// check and update, pre-download and its progress on the loading screen.
#include <gtest/gtest.h>

#include <cmath>

#include "content/ContentKeyInfo.h"
#include "content/ILaunchScreen.h"
#include "content/UpdateManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"

using namespace dh;
using dh::engine::LogLevel;

namespace {

// Keeps each WriteLoading call in order, so a test can compare the percent text with the fill and
// follow the fill from one write to the next.
struct RecordingScreen : ILaunchScreen {
    struct Write {
        std::string step, percent;
        float fill;
    };
    std::vector<Write> writes;
    void WriteLoading(std::string_view step, std::string_view percent, float fill) override {
        // The arguments are views that may not outlive the call, so the strings are copied.
        writes.push_back({std::string(step), std::string(percent), fill});
    }
};

class UpdateManagerTest : public dh::test::ContentFixture {
  protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // The update writes its progress to the current screen. TearDown clears the pointer
        // because the screen is a member of the fixture and is destroyed with it.
        ILaunchScreen::SetCurrent(&screen);
    }
    void TearDown() override { ILaunchScreen::SetCurrent(nullptr); }

    RecordingScreen screen;
    // Gives the update coroutine an owner in the scene for the test that stops halfway.
    class FirstLaunch : public engine::Component {};
};

TEST_F(UpdateManagerTest, IsLocalContainsLooksAtTheLastPathPart) {
    auto* um = UpdateManager::Instance();
    um->buildInBundleData.BuildInBundleNames = {"abc.bundle"};
    // A name counts as built in when it follows the last slash and something stands before that
    // slash: "x/abc.bundle" matches, while "abc.bundle" and "/abc.bundle" do not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://cdn/Android/abc.bundle", true},
        {"http://cdn/abc.bundle", true},
        {"http://cdn/other.bundle", false},
        {"abc.bundle", false},
        {"/abc.bundle", false},
        {"x/abc.bundle", true},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(um->IsLocalContains(url), expected) << url;
}

TEST_F(UpdateManagerTest, FirstRunUpdatesTheCatalogAndPreDownloadsWithProgress) {
    ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
    auto* um = UpdateManager::Instance();
    ASSERT_TRUE(RunRoutine(um->InitializeAsync()));

    EXPECT_EQ(ContentKeyInfo::appCDN, peer->BaseUrl());
    EXPECT_EQ(um->buildInBundleData.BuildInBundleNames, std::vector<std::string>{"launch.bundle"});
    EXPECT_TRUE(log.Contains(
        LogLevel::Info,
        "buildInBundleData:" +
            dh::test::ReadBytes(TempDir() / "out/Package/Android/buildInBundleData.json")));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "catalog  main"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "download catalog finish Succeeded"));
    // The expected total leaves out launch.bundle, which is in the built-in list and so needs no
    // download.
    int64_t expected = 0;
    for (const char* b : {"lua.bundle", "config.bundle", "extra.bundle"})
        expected += static_cast<int64_t>(
            std::filesystem::file_size(ServerFile(std::string("Android/") + b)));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "start download size :" + std::to_string(expected)));
    EXPECT_FALSE(um->IsDown());

    // Catalog files carry a fresh query string; bundles never do; the built-in bundle is never
    // requested from the server.
    for (const auto& s : peer->Requests()) {
        const bool catalogFile =
            s.path.ends_with(".json") || s.path.ends_with(".hash") || s.path.ends_with(".sig");
        // Comparing for equality checks both directions: a catalog file without "v=" fails, and so
        // does a bundle that has it. The version manifest ends in .json too and follows the same
        // rule.
        EXPECT_EQ(s.query.starts_with("v="), catalogFile) << s.path;
        EXPECT_FALSE(s.path.ends_with("launch.bundle"));
    }
    EXPECT_EQ(peer->CountRequests("lua.bundle"), 1u);

    ASSERT_FALSE(screen.writes.empty());
    for (const auto& w : screen.writes) {
        EXPECT_EQ(w.step, "更新资源");
        // The percentage is rounded down, so a fill of 0.999 reads "99%" and "100%" has to wait
        // for a fill of 1.
        EXPECT_EQ(w.percent, std::to_string(static_cast<int>(std::floor(w.fill * 100))) + "%");
    }
    // Equal neighbours are allowed, since a frame may bring no new bytes; a fill that falls back
    // is an error.
    for (size_t i = 1; i < screen.writes.size(); ++i)
        EXPECT_GE(screen.writes[i].fill, screen.writes[i - 1].fill);
}

TEST_F(UpdateManagerTest, NothingChangedMeansNothingDownloadedAndTheBarUntouched) {
    ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
    ASSERT_TRUE(RunRoutine(UpdateManager::Instance()->InitializeAsync()));
    // Log and screen are emptied so that the checks below see the second run alone.
    log.Clear();
    screen.writes.clear();
    UpdateManager::Instance()->DestroySelf();  // a fresh start on the same device
    // DestroySelf empties the singleton's slot at once, but Instance() also searches the loaded
    // scenes. The frame stepped here lets the engine carry out the destruction before that search.
    Step();
    ASSERT_TRUE(RunRoutine(UpdateManager::Instance()->InitializeAsync()));
    EXPECT_TRUE(UpdateManager::Instance()->UpdateKeys().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "start download size :0"));
    // The first run logs "catalog  main" for an updated catalog, so no line with this prefix means
    // that no catalog was updated.
    EXPECT_EQ(log.CountPrefix(LogLevel::Info, "catalog  "), 0u);
    EXPECT_TRUE(screen.writes.empty());
}

TEST_F(UpdateManagerTest, FailedCatalogCheckKeepsTheDeviceCatalogs) {
    ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
    // Set after the manifest has been loaded and for a single answer. The update must still run to
    // its end, with one warning and nothing to download.
    peer->FailNext("catalog_main.hash", 1, 500);
    ASSERT_TRUE(RunRoutine(UpdateManager::Instance()->InitializeAsync()));
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning,
                              "catalog check failed, keeping the catalogs on the device: "),
              1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "start download size :0"));
}

TEST_F(UpdateManagerTest, MissingPublicKeyIsAClearError) {
    // The key is cleared before the update first runs. The routine still finishes, so the failure
    // shows in the log rather than in the result of RunRoutine.
    Settings::Instance().Set("catalogPublicKey", "");
    ASSERT_TRUE(RunRoutine(UpdateManager::Instance()->InitializeAsync()));
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "catalogPublicKey is not set: content catalogs cannot be verified and are refused"));
}

// The first launch stops halfway through the pre-download (a stalled peer, then the process
// ends); the next launch continues that download and shows its progress the same way.
TEST_F(UpdateManagerTest, ADownloadContinuedOnALaterLaunchShowsItsProgressLikeTheFirst) {
    const auto luaSize = std::filesystem::file_size(ServerFile("Android/lua.bundle"));
    // Half the bundle arrives and the connection then stays open: of 1000 bytes, 500 are sent.
    // That leaves a partial file for the second launch to continue.
    peer->StallNext("lua.bundle", luaSize / 2);
    ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
    auto* holder = Engine().CreateGameObject("FirstLaunch")->AddComponent<FirstLaunch>();
    // Started without RunRoutine, which would wait for an end that the stalled download cannot
    // reach.
    holder->StartCoroutine(UpdateManager::Instance()->InitializeAsync());
    ASSERT_TRUE(StepUntil(
        [&] {
            // The order matters: back() may be read only once the list is known to hold a write. A
            // fill above 0 shows that part of the download has been counted.
            return UpdateManager::Instance()->IsDown() && !screen.writes.empty() &&
                   screen.writes.back().fill > 0;
        },
        10));
    EXPECT_LT(screen.writes.back().fill, 1.0f);

    RestartEngine();  // the client stops mid-way; its partial download stays on the device
    // Released after the restart, so the first client ends while its answer is still held instead
    // of seeing the connection drop and reacting to it.
    peer->ReleaseStalls();
    ConfigureContent();
    // The screen belongs to the fixture and outlives the engine, so the first launch's writes must
    // go before the second launch is judged.
    screen.writes.clear();
    log.Clear();
    ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
    ASSERT_TRUE(RunRoutine(UpdateManager::Instance()->InitializeAsync()));

    // A size other than zero never starts with the digit 0, so this prefix matches a download of
    // zero bytes and no other.
    EXPECT_EQ(log.CountPrefix(LogLevel::Info, "start download size :0"), 0u);
    EXPECT_EQ(log.CountPrefix(LogLevel::Info, "catalog  "), 0u);  // no catalog is new any more
    ASSERT_FALSE(screen.writes.empty()) << "the continued download showed no progress";
    for (const auto& w : screen.writes) {
        EXPECT_EQ(w.step, "更新资源");
        EXPECT_EQ(w.percent, std::to_string(static_cast<int>(std::floor(w.fill * 100))) + "%");
    }
    for (size_t i = 1; i < screen.writes.size(); ++i)
        EXPECT_GE(screen.writes[i].fill, screen.writes[i - 1].fill);
    // Requests() returns a copy. Holding it in a local keeps both reverse iterators on the same
    // vector and valid for the checks below.
    const auto requests = peer->Requests();
    // Searched from the back because the first launch's stalled request is in the list too; the
    // latest one belongs to the second launch and must carry a Range header.
    const auto lastLua = std::find_if(requests.rbegin(), requests.rend(),
                                      [](const auto& r) { return r.path.ends_with("lua.bundle"); });
    ASSERT_NE(lastLua, requests.rend());
    EXPECT_FALSE(lastLua->range.empty());  // continued, not fetched anew
}

// Serves a manifest whose ABCDN is present but empty. Leaving the key out would not do, since a
// missing key keeps its default, which is already the update server's address.
class EmptyAbcdnTest : public UpdateManagerTest {
    std::string VersionInfoText() const override {
        return R"({"luaBundleName": "lua", "ABCDN": ""})";
    }
};

TEST_F(EmptyAbcdnTest, EmptyAbcdnFallsBackToTheUpdateServer) {
    ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
    // The parsed record must keep the empty string; otherwise the fallback checked below would not
    // have been used.
    EXPECT_EQ(VersionManager::Instance().vInfo.ABCDN, "");
    ASSERT_TRUE(RunRoutine(UpdateManager::Instance()->InitializeAsync()));
    EXPECT_EQ(ContentKeyInfo::appCDN, peer->BaseUrl());
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "ABCDN is empty: using the update server " + peer->BaseUrl()));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "download catalog finish Succeeded"));
}

}  // namespace
