// The content system against a loopback update server: initialise, check, update, download,
// load, release, and the faults it must survive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "content/tests/ContentTestPeer.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Sha256.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;
using dh::test::ReadBytes;
using dh::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// What the game's override does: built-in bundles come from the package.
void ConfigureContent(ContentSystem& cs, const fs::path& root, const std::string& serverUrl,
                      const std::string& key) {
    cs.SetBuiltInRoot((root / "out/Package").string());
    cs.SetPublicKey(key);
    cs.SetCacheFolder((root / "cache").string());
    // The URL is captured by value because the callback is kept and called after this function has
    // returned.
    cs.SetPlaceholder("ContentKeyInfo.appCDN", [serverUrl] { return serverUrl; });
    // Requests for base.bundle are redirected to the package file, so they do not reach the
    // loopback server. Other requests keep their URL.
    cs.SetWebRequestOverride([root](ContentRequest& r) {
        if (r.url.ends_with("/base.bundle"))
            r.url = (root / "out/Package/Android/base.bundle").string();
    });
}

// Gives each test freshly packed content, its own server over that content and a content system
// pointed at both. Tests simulate faults by changing the served files, the cache folder or the
// server's next answers.
class ContentSystemTest : public dh::test::EngineFixture {
  protected:
    // The order matters: the server needs the packed folder, and the configuration needs the
    // server's URL and the key that goes with the signed catalogs.
    void SetUp() override {
        dh::test::WriteContentSource(TempDir() / "src");
        auto packed = dh::test::PackTestContent(TempDir() / "src", TempDir() / "out");
        ASSERT_TRUE(packed.ok) << packed.error;
        server_ = TempDir() / "out/ServerData";
        peer_ = std::make_unique<dh::test::ContentTestPeer>(server_);
        Configure();
    }

    void Configure() {
        ConfigureContent(ContentSystem::Instance(), TempDir(), peer_->BaseUrl(),
                         dh::test::TestKey().publicHex);
    }

    // Pumps the engine until the operation ends and hands it back, so calls can be chained.
    // Running out of time is recorded as a failure, but the operation is still returned.
    template <class Op>
    Op Done(Op op) {
        EXPECT_TRUE(dh::test::PumpUntil(Engine(), [&] { return op->IsDone(); }));
        return op;
    }

    // Initialise and apply the server's catalog.
    void InitializeAndUpdate() {
        // Initialising leaves the package's catalog in use, and the check then has to name "main"
        // as outdated. After the update the "data" content can be found.
        auto& cs = ContentSystem::Instance();
        ASSERT_EQ(Done(cs.InitializeAsync())->Status(), OperationStatus::Succeeded);
        auto check = Done(cs.CheckForCatalogUpdates());
        ASSERT_EQ(check->Result(), std::vector<std::string>{"main"});
        auto update = Done(cs.UpdateCatalogs(check->Result()));
        ASSERT_EQ(update->Status(), OperationStatus::Succeeded) << update->Error();
        // A check is kept until it is released. Without this, a later CheckForCatalogUpdates would
        // return this old result instead of asking again.
        cs.Release(check);
        cs.Release(update);
    }

    // Returns the text or "failed: " with the reason, so one comparison covers both outcomes.
    std::string LoadText(const std::string& key) {
        auto op = Done(ContentSystem::Instance().LoadAssetAsync(key, "TextAsset"));
        auto* text = dynamic_cast<TextAsset*>(op->Result().get());
        return text ? text->Text() : "failed: " + op->Error();
    }

    // Call this after InitializeAndUpdate: the lookup result is dereferenced unchecked, and the
    // package's catalog cannot locate the "data" content. It returns a copy, which stays usable
    // when the catalogs are replaced.
    BundleInfo DataBundle() const {
        return *ContentSystem::Instance().Catalogs()[0].FindBundle("data.bundle");
    }
    // An unfinished download is named by the bundle's expected digest plus ".part". The name
    // therefore ties the partial bytes to one exact version of the bundle.
    fs::path Staging(const BundleInfo& b) const {
        return TempDir() / "cache/staging" / (b.sha256 + ".part");
    }
    // A finished bundle is stored under its digest alone, in a different folder from the partial
    // ones.
    fs::path Cached(const BundleInfo& b) const { return TempDir() / "cache/bundles" / b.sha256; }

    fs::path server_;
    std::unique_ptr<dh::test::ContentTestPeer> peer_;
};

// Follows one bundle through its whole life: unknown to the package, found after the update,
// downloaded, loaded from the cache and unloaded.
TEST_F(ContentSystemTest, UpdatesFromServerDownloadsAndLoads) {
    auto& cs = ContentSystem::Instance();
    ASSERT_EQ(Done(cs.InitializeAsync())->Status(), OperationStatus::Succeeded);
    EXPECT_EQ(LoadText("Base/info.txt"), "base info");  // built-in, read from the package
    EXPECT_EQ(LoadText("Data/hello.txt"),
              "failed: No Location found for Key=Data/hello.txt, Type=TextAsset");

    InitializeAndUpdate();
    EXPECT_TRUE(fs::exists(TempDir() / "cache/catalogs/main.json"));
    EXPECT_EQ(cs.CatalogHash("main"), ReadBytes(server_ / "Android/catalog_main.hash"));
    const BundleInfo data = DataBundle();
    auto size = Done(cs.GetDownloadSizeAsync({"data", "Data/hello.txt"}));
    EXPECT_EQ(size->Result(), static_cast<int64_t>(data.size));  // union; base.bundle is local

    auto download = cs.DownloadDependenciesAsync({"data"});
    // Progress is sampled on each pump, including the last one, to show that it does not go
    // backwards.
    std::vector<float> progress;
    dh::test::PumpUntil(Engine(), [&] {
        progress.push_back(download->Progress());
        return download->IsDone();
    });
    ASSERT_EQ(download->Status(), OperationStatus::Succeeded) << download->Error();
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(cs.IsCached(data));
    EXPECT_EQ(Done(cs.GetDownloadSizeAsync({"data"}))->Result(), 0);
    EXPECT_EQ(LoadText("Data/hello.txt"), "hello");
    // The text load above did not add a request, so it was served from the cache.
    EXPECT_EQ(peer_->CountRequests("data.bundle"), 1u);

    auto bundles = Done(cs.LoadBundleResourcesAsync("data"));
    ASSERT_EQ(bundles->Status(), OperationStatus::Succeeded) << bundles->Error();
    ASSERT_EQ(bundles->Result().size(), 1u);
    // A weak pointer watches the bundle without keeping it alive, so it expires as soon as the
    // content system lets go.
    std::weak_ptr<AssetBundle> weak = bundles->Result()[0];
    EXPECT_EQ(weak.lock()->GetAllAssetNames(),
              (std::vector<std::string>{"Data/blob.bin", "Data/hello.txt"}));
    cs.Release(bundles);
    cs.Release(bundles);  // a second release does nothing
    EXPECT_FALSE(bundles->IsValid());
    EXPECT_TRUE(weak.expired());  // nothing holds the bundle any more: unloaded
}

TEST_F(ContentSystemTest, CachedCatalogIsUsedOnTheNextStart) {
    InitializeAndUpdate();
    auto& cs = ContentSystem::Instance();
    // A second initialise stands for the next start. It picks up the catalog that the update
    // cached, so the check finds nothing newer on the server.
    ASSERT_EQ(Done(cs.InitializeAsync())->Status(), OperationStatus::Succeeded);
    auto check = Done(cs.CheckForCatalogUpdates());
    EXPECT_EQ(check->Status(), OperationStatus::Succeeded);
    EXPECT_TRUE(check->Result().empty());
    EXPECT_EQ(cs.CheckForCatalogUpdates(), check);  // kept until released
    cs.ReleaseCatalogCheck();
    EXPECT_NE(cs.CheckForCatalogUpdates(), check);
}

TEST_F(ContentSystemTest, CatalogWithBadSignatureIsRefused) {
    std::string json = ReadBytes(server_ / "Android/catalog_main.json");
    // Swaps "Data/" for "Evil/", five characters each. The text stays valid JSON with the same
    // length, so only the signature check can refuse it.
    json.replace(json.find("Data/hello.txt"), 5, "Evil/");
    WriteBytes(server_ / "Android/catalog_main.json", json);
    auto& cs = ContentSystem::Instance();
    Done(cs.InitializeAsync());
    // The update is asked for by name, without a check first.
    auto update = Done(cs.UpdateCatalogs({"main"}));
    EXPECT_EQ(update->Status(), OperationStatus::Failed);
    EXPECT_NE(update->Error().find("main: signature check failed"), std::string::npos)
        << update->Error();
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "Content: catalog main from "), 1u);
    // A refused catalog must not reach the cache, or the next start would find it there.
    EXPECT_FALSE(fs::exists(TempDir() / "cache/catalogs/main.json"));
    EXPECT_TRUE(cs.Catalogs()[0].Locate("data").empty());  // still the package's catalog
}

TEST_F(ContentSystemTest, TamperedCachedCatalogFallsBackToThePackage) {
    InitializeAndUpdate();
    // The replacement is well-formed and has the right id, so it is refused for its signature and
    // not for its shape.
    WriteBytes(TempDir() / "cache/catalogs/main.json",
               R"({"catalogId":"main","bundles":[],"locations":[]})");
    auto& cs = ContentSystem::Instance();
    ASSERT_EQ(Done(cs.InitializeAsync())->Status(), OperationStatus::Succeeded);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "Content: catalog main refused"), 1u);
    // The refused file is deleted as well, and loading goes on with the package's catalog.
    EXPECT_FALSE(fs::exists(TempDir() / "cache/catalogs/main.json"));
    EXPECT_EQ(LoadText("Base/info.txt"), "base info");
}

// Without a key no signature can be verified, so even the package's own catalog is refused.
// Initialising then fails instead of going on with unverified content.
TEST_F(ContentSystemTest, MissingPublicKeyRefusesEveryCatalog) {
    auto& cs = ContentSystem::Instance();
    cs.SetPublicKey("");
    auto init = Done(cs.InitializeAsync());
    EXPECT_EQ(init->Status(), OperationStatus::Failed);
    EXPECT_EQ(init->Error(), "no usable catalog: main");
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Content: catalog main refused (" +
                                 (TempDir() / "out/Package/Android/catalog_main").string() +
                                 ".json): no catalog public key is set"));
}

TEST_F(ContentSystemTest, CheckFailsCleanlyWhenTheServerIsDown) {
    auto& cs = ContentSystem::Instance();
    Done(cs.InitializeAsync());
    // Only the next request for the hash gets the 503. Initialising came before it and is not
    // affected.
    peer_->FailNext("catalog_main.hash", 1, 503);
    auto check = Done(cs.CheckForCatalogUpdates());
    EXPECT_EQ(check->Status(), OperationStatus::Failed);
    // An empty result also comes from a successful check that finds nothing new, so callers have
    // to look at the status to tell the two apart.
    EXPECT_TRUE(check->Result().empty());
    EXPECT_NE(check->Error().find("503"), std::string::npos) << check->Error();
}

TEST_F(ContentSystemTest, BundleWithWrongHashIsRefusedAndFetchedAgain) {
    InitializeAndUpdate();
    std::string bytes = ReadBytes(server_ / "Android/data.bundle");
    // Flipping bits in one middle byte keeps the size, so the damage shows only in the digest.
    bytes[bytes.size() / 2] ^= 0x55;
    WriteBytes(server_ / "Android/data.bundle", bytes);
    auto download = Done(ContentSystem::Instance().DownloadDependenciesAsync({"data"}));
    EXPECT_EQ(download->Status(), OperationStatus::Failed);
    EXPECT_EQ(download->Error(), "bundle data.bundle: refused, SHA-256 mismatch");
    // One download call makes three attempts before it gives up, and none of them leaves a file in
    // the cache or in staging.
    EXPECT_EQ(peer_->CountRequests("data.bundle"), 3u);  // fetched again each time, never kept
    EXPECT_FALSE(fs::exists(Cached(DataBundle())));
    EXPECT_FALSE(fs::exists(Staging(DataBundle())));
    EXPECT_EQ(LoadText("Data/hello.txt"), "failed: bundle data.bundle: refused, SHA-256 mismatch");
}

TEST_F(ContentSystemTest, ARefusedBundleIsFetchedThreeTimesARunAndLaterLoadsFailAtOnce) {
    InitializeAndUpdate();
    std::string bytes = ReadBytes(server_ / "Android/data.bundle");
    bytes[bytes.size() / 2] ^= 0x55;
    WriteBytes(server_ / "Android/data.bundle", bytes);
    // The limit belongs to the bundle for the run, not to each call. The first pass uses up all
    // three fetches; the other four and the text load below fail with the same error and send no
    // request.
    for (int load = 0; load < 5; ++load) {
        auto download = Done(ContentSystem::Instance().DownloadDependenciesAsync({"data"}));
        EXPECT_EQ(download->Status(), OperationStatus::Failed);
        EXPECT_EQ(download->Error(), "bundle data.bundle: refused, SHA-256 mismatch") << load;
    }
    EXPECT_EQ(LoadText("Data/hello.txt"), "failed: bundle data.bundle: refused, SHA-256 mismatch");
    EXPECT_EQ(peer_->CountRequests("data.bundle"), 3u);  // in the whole run, not per load
}

TEST_F(ContentSystemTest, CutOffDownloadResumesWithRange) {
    InitializeAndUpdate();
    // The server drops the connection after 64 KiB, once. The retry belongs to the same operation,
    // so the caller sees a single successful download.
    peer_->CutNext("data.bundle", 64 * 1024);
    auto download = Done(ContentSystem::Instance().DownloadDependenciesAsync({"data"}));
    ASSERT_EQ(download->Status(), OperationStatus::Succeeded) << download->Error();
    auto seen = peer_->Requests();
    std::vector<std::string> ranges;
    for (const auto& s : seen)
        if (s.path.ends_with("data.bundle")) ranges.push_back(s.range);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    // The retry must ask for a later part of the file. The exact offset is left open; it only must
    // not be zero.
    EXPECT_TRUE(ranges[1].starts_with("bytes=") && ranges[1] != "bytes=0-") << ranges[1];
    // The digest of the whole file proves that the two parts were joined without a gap or an
    // overlap.
    EXPECT_EQ(Sha256File(Cached(DataBundle())), DataBundle().sha256);
    EXPECT_EQ(LoadText("Data/hello.txt"), "hello");
}

TEST_F(ContentSystemTest, PartialFileLeftByAKillIsResumedOrStartedOver) {
    InitializeAndUpdate();
    const BundleInfo data = DataBundle();
    const std::string real = ReadBytes(server_ / "Android/data.bundle");
    struct Case {
        std::string partial;
        std::vector<std::string> ranges;
    };
    // Each case gives the bytes found in staging and the Range headers expected in order. With
    // 60000 bytes present, the first request starts at 60000. Garbage of that length is only found
    // out by the digest at the end, which costs a second request without a range. A file eight
    // bytes longer than the bundle cannot be a prefix of it, so it is dropped without trying to
    // resume.
    const std::vector<Case> cases = {
        {real.substr(0, 60000), {"bytes=60000-"}},        // the same bundle: resume
        {std::string(60000, 'x'), {"bytes=60000-", ""}},  // garbage: refused, start over
        {real + "trailing", {""}},                        // too long: start over
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // The previous case left a finished bundle in the cache. Unless it is removed, nothing
        // would be downloaded.
        fs::remove(Cached(data), ec);
        WriteBytes(Staging(data), c.partial);
        // The server's request log grows across the cases, so only entries from this index on
        // belong to the current one.
        const size_t before = peer_->Requests().size();
        auto download = Done(ContentSystem::Instance().DownloadDependenciesAsync({"data"}));
        ASSERT_EQ(download->Status(), OperationStatus::Succeeded) << download->Error();
        std::vector<std::string> ranges;
        auto seen = peer_->Requests();
        for (size_t i = before; i < seen.size(); ++i) ranges.push_back(seen[i].range);
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(Sha256File(Cached(data)), data.sha256);
        EXPECT_FALSE(fs::exists(Staging(data)));
    }
}

TEST_F(ContentSystemTest, CatalogUpdateDropsPartialsOfBundlesNoLongerListed) {
    InitializeAndUpdate();
    const BundleInfo data = DataBundle();
    // The name has the 64 characters of a SHA-256 digest in hex but matches no bundle in the
    // catalog.
    const fs::path stale = TempDir() / "cache/staging" / (std::string(64, 'c') + ".part");
    WriteBytes(stale, "old bundle");
    WriteBytes(Staging(data), "partial");
    fs::remove(TempDir() / "cache/catalogs/main.json");  // so the server's catalog counts as new
    auto& cs = ContentSystem::Instance();
    // With the cached catalog gone, this falls back to the package's, and the update below then
    // really replaces a catalog. That is when stale partials are cleared.
    Done(cs.InitializeAsync());
    auto update = Done(cs.UpdateCatalogs({"main"}));
    ASSERT_EQ(update->Status(), OperationStatus::Succeeded) << update->Error();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(Staging(data)));  // still resumable
}

TEST_F(ContentSystemTest, CorruptCachedBundleIsFetchedAgainNeverOpened) {
    InitializeAndUpdate();
    Done(ContentSystem::Instance().DownloadDependenciesAsync({"data"}));
    const BundleInfo data = DataBundle();
    WriteBytes(Cached(data), std::string(data.size, 'z'));  // same size: only the digest tells
    EXPECT_EQ(LoadText("Data/hello.txt"), "hello");
    // One request for the first download and one for the replacement. The damaged file is noticed
    // when the load checks it, before its content is used.
    EXPECT_EQ(peer_->CountRequests("data.bundle"), 2u);
    EXPECT_EQ(
        log.CountPrefix(LogLevel::Error, "Content: bundle data.bundle: size or SHA-256 mismatch"),
        1u);
}

TEST_F(ContentSystemTest, LoadsSharingAnUncachedBundleDownloadItOnce) {
    InitializeAndUpdate();
    auto& cs = ContentSystem::Instance();
    // All three operations start before the engine is pumped, so none of them can find the bundle
    // in the cache. They have to share one transfer instead of writing the same staging file three
    // times.
    auto hello = cs.LoadAssetAsync("Data/hello.txt", "TextAsset");
    auto blob = cs.LoadAssetAsync("Data/blob.bin", "TextAsset");
    auto pre = cs.DownloadDependenciesAsync({"data"});
    ASSERT_TRUE(dh::test::PumpUntil(
        Engine(), [&] { return hello->IsDone() && blob->IsDone() && pre->IsDone(); }));
    EXPECT_EQ(hello->Status(), OperationStatus::Succeeded) << hello->Error();
    EXPECT_EQ(blob->Status(), OperationStatus::Succeeded) << blob->Error();
    EXPECT_EQ(pre->Status(), OperationStatus::Succeeded) << pre->Error();
    EXPECT_EQ(peer_->CountRequests("data.bundle"), 1u);
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, ""), 0u);
}

TEST_F(ContentSystemTest, PlaceholdersResolveAndUnknownOnesStay) {
    auto& cs = ContentSystem::Instance();
    cs.SetPlaceholder("A", [] { return std::string("x"); });
    // Both uses of {A} are replaced. {B} has no value and keeps its braces, so an unresolved name
    // stays visible in the result.
    EXPECT_EQ(cs.ResolvePlaceholders("{A}/y/{B}/{A}"), "x/y/{B}/x");
    EXPECT_EQ(cs.ResolvePlaceholders("no { close"), "no { close");
}

}  // namespace

namespace {

// Runs only inside the child process that ProcessKilledMidDownload starts: downloads the
// "data" bundle into the parent's cache and reports on the pipe once half of it arrived; the
// parent kills it there.
TEST(ContentKillProbe, DownloadsUntilKilled) {
    // In an ordinary test run the variable is not set, so this test skips itself.
    const char* dir = std::getenv("DH_KILL_PROBE_DIR");
    if (!dir) GTEST_SKIP() << "only run by the kill test";
    Engine engine;
    auto& cs = ContentSystem::Instance();
    ConfigureContent(cs, dir, std::getenv("DH_KILL_PROBE_URL"), std::getenv("DH_KILL_PROBE_KEY"));
    // The status is read without pumping the engine, so initialising from the cached catalog is
    // expected to finish within the call.
    ASSERT_EQ(cs.InitializeAsync()->Status(),
              OperationStatus::Succeeded);  // the catalog the parent cached
    auto download = cs.DownloadDependenciesAsync({"data"});
    // The server stalls at half of the bundle, so the threshold has to lie below 0.5 to be
    // reached. At 0.45 the download is well under way and cannot complete.
    dh::test::PumpUntil(engine,
                        [&] { return download->IsDone() || download->Progress() >= 0.45f; });
    ASSERT_FALSE(download->IsDone()) << download->Error();
    const int fd = std::atoi(std::getenv("DH_KILL_PROBE_FD"));
    // One byte on the inherited pipe tells the parent that it may kill this process now.
    ASSERT_EQ(write(fd, "r", 1), 1);
    dh::test::PumpUntil(engine, [&] { return download->IsDone(); });  // the kill comes first
}

TEST_F(ContentSystemTest, AStalledDownloadTimesOutAndItsRetryResumesIt) {
    InitializeAndUpdate();
    const BundleInfo data = DataBundle();
    auto& cs = ContentSystem::Instance();
    // A short timeout makes the stalled transfer fail soon. Only the next request stalls, so the
    // retry gets through.
    cs.SetStallTimeout(1);
    peer_->StallNext("data.bundle", data.size / 2);
    auto download = Done(cs.DownloadDependenciesAsync({"data"}));
    peer_->ReleaseStalls();
    ASSERT_EQ(download->Status(), OperationStatus::Succeeded) << download->Error();
    EXPECT_EQ(peer_->CountRequests("data.bundle"), 2u);
    // The server sent exactly half before stalling, so here the resume offset is known. A bundle
    // of 200000 bytes would give "bytes=100000-".
    EXPECT_EQ(peer_->Requests().back().range, "bytes=" + std::to_string(data.size / 2) + "-");
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "Content: bundle data.bundle: download failed: "),
              1u);
    EXPECT_EQ(Sha256File(Cached(data)), data.sha256);
}

// A real process is killed, because only that ends a download without any clean-up code running.
// The child shares this test's cache folder and server, and the parent then plays the restarted
// client.
TEST_F(ContentSystemTest, ProcessKilledMidDownloadLeavesNoCorruptionAndTheRestartCompletes) {
    InitializeAndUpdate();
    const BundleInfo data = DataBundle();
    peer_->StallNext("data.bundle", data.size / 2);

    int report[2];
    // The child inherits the write end, whose number it gets through the environment.
    ASSERT_EQ(pipe(report), 0);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env = {"DH_KILL_PROBE_DIR=" + TempDir().string(),
                                    "DH_KILL_PROBE_URL=" + peer_->BaseUrl(),
                                    "DH_KILL_PROBE_KEY=" + dh::test::TestKey().publicHex,
                                    "DH_KILL_PROBE_FD=" + std::to_string(report[1])};
    // The inherited variables go after the test's own, so a lookup that takes the first match
    // finds the values set here.
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp, argv;
    // These pointers refer to the strings inside env, so env must not change from here until the
    // child has been spawned.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=ContentKillProbe.*";
    argv = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, report[0]);
    // Discards the child's own test output, which would otherwise mix with this run's report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end. Otherwise the read below could not see end of file
    // when the child dies without reporting.
    close(report[1]);
    ASSERT_EQ(spawned, 0);

    // Kill the child once it has half of the bundle.
    pollfd ready{report[0], POLLIN, 0};
    char byte = 0;
    // Waits up to ten seconds. If the child exits early, the pipe becomes ready but the read
    // returns 0, so reported stays false.
    const bool reported = poll(&ready, 1, 10000) == 1 && read(report[0], &byte, 1) == 1;
    close(report[0]);
    // The child is killed and reaped before the outcome is asserted, so a failed report does not
    // leave it running.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(reported) << "the child never reported its progress";
    // Confirms that the signal ended the child and that it did not exit by itself.
    ASSERT_TRUE(WIFSIGNALED(status));
    peer_->ReleaseStalls();

    // The kill left a partial staging file and nothing that counts as cached.
    EXPECT_FALSE(fs::exists(Cached(data)));
    const uint64_t partial = fs::file_size(Staging(data));
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, data.size);

    // The restarted client resumes from the partial file and completes the bundle.
    auto& cs = ContentSystem::Instance();
    ASSERT_EQ(Done(cs.InitializeAsync())->Status(), OperationStatus::Succeeded);
    auto download = Done(cs.DownloadDependenciesAsync({"data"}));
    ASSERT_EQ(download->Status(), OperationStatus::Succeeded) << download->Error();
    // The offset is the size measured on disk, since how much the child had written when it died
    // is not fixed.
    EXPECT_EQ(peer_->Requests().back().range, "bytes=" + std::to_string(partial) + "-");
    EXPECT_EQ(Sha256File(Cached(data)), data.sha256);
    EXPECT_FALSE(fs::exists(Staging(data)));
    EXPECT_EQ(LoadText("Data/hello.txt"), "hello");
}

}  // namespace
