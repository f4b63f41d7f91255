// The catalog store on packed content, its server tree read from the file system: loading
// from the package or the cache, signature and id checks, update checks and updates.
#include <gtest/gtest.h>

#include "engine/content/CatalogStore.h"
#include "engine/content/Ed25519.h"
#include "engine/content/Sha256.h"
#include "engine/content/tests/ContentTestSource.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;
using dh::test::ReadBytes;
using dh::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Each test packs fresh content into a package folder and a server folder, then works on a store
// whose cache starts out empty. Tests tamper with the packed files directly.
class CatalogStoreTest : public dh::test::EngineFixture {
  protected:
    void SetUp() override {
        dh::test::WriteContentSource(TempDir() / "src");
        auto packed = dh::test::PackTestContent(TempDir() / "src", TempDir() / "out");
        ASSERT_TRUE(packed.ok) << packed.error;
        // Catalogs name the server by this placeholder; here it is a folder.
        urls.SetPlaceholder("ContentKeyInfo.appCDN", [this] { return Server().string() + "/"; });
        // Public half of the key pair the tests also sign with, so a catalog they re-sign passes
        // the signature check.
        store.SetPublicKey(dh::test::TestKey().publicHex);
    }

    fs::path Package() const { return TempDir() / "out/Package"; }
    fs::path Server() const { return TempDir() / "out/ServerData"; }
    fs::path CachedCatalog() const { return TempDir() / "cache/catalogs/main.json"; }

    // Takes the store as a parameter so that a test can update one other than the fixture's. A
    // routine that does not end is returned as a failure.
    Result<ResourceLocator> Update(CatalogStore& s, std::string id) {
        auto result = dh::test::RunToEnd(Engine(), s.Update(std::move(id)));
        return result ? std::move(*result) : Result<ResourceLocator>(Failure{"did not end"});
    }
    Result<bool> IsOutdated() {
        auto result = dh::test::RunToEnd(Engine(), store.IsOutdated("main"));
        return result ? *result : Result<bool>(Failure{"did not end"});
    }

    // Must stay above store, whose initialiser uses it.
    ContentUrlResolver urls;
    CatalogStore store{[this] { return TempDir() / "cache"; }, urls};
};

TEST_F(CatalogStoreTest, UpdateCachesTheServerCopyAndTheNextLoadPrefersIt) {
    ASSERT_TRUE(store.Load(Package()).Ok());
    ASSERT_EQ(store.Catalogs().size(), 1u);
    EXPECT_TRUE(
        store.Catalogs()[0].Locate("data").empty());  // the package lists built-in bundles only
    // The held hash is the SHA-256 of the catalog's JSON bytes as they are on disk.
    EXPECT_EQ(store.Hash("main"), Sha256Hex(ReadBytes(Package() / "Android/catalog_main.json")));
    EXPECT_EQ(store.UpdatableIds(), std::vector<std::string>{"main"});

    auto locator = Update(store, "main");
    ASSERT_TRUE(locator.Ok()) << locator.Error();
    EXPECT_EQ(locator.Value().LocatorId, "main");
    // The package copy had no "data", so finding the key shows that the locator describes the
    // server copy.
    EXPECT_NE(std::find(locator.Value().Keys.begin(), locator.Value().Keys.end(), "data"),
              locator.Value().Keys.end());
    // The whole hash file is compared, so it must hold the digest alone, without a line break.
    EXPECT_EQ(store.Hash("main"), ReadBytes(Server() / "Android/catalog_main.hash"));
    EXPECT_EQ(ReadBytes(CachedCatalog()), ReadBytes(Server() / "Android/catalog_main.json"));

    // A second store on the same cache and package acts as a restart. It can locate "data" only if
    // it loads the cached catalog before the package one.
    CatalogStore restarted{[this] { return TempDir() / "cache"; }, urls};
    restarted.SetPublicKey(dh::test::TestKey().publicHex);
    ASSERT_TRUE(restarted.Load(Package()).Ok());
    EXPECT_FALSE(restarted.Catalogs()[0].Locate("data").empty());
}

TEST_F(CatalogStoreTest, RefusedPackageCatalogIsNeverHeld) {
    const fs::path json = Package() / "Android/catalog_main.json",
                   sig = Package() / "Android/catalog_main.sig";
    const std::string goodJson = ReadBytes(json), goodSig = ReadBytes(sig);
    struct Case {
        std::string why;
        std::function<void()> spoil;
    };
    // Each action spoils one thing and pairs it with the reason expected in the log. The actions
    // capture by reference and change the packed files or the store in place.
    const std::vector<Case> cases = {
        {"no catalog public key is set", [&] { store.SetPublicKey(""); }},
        {"signature check failed",
         [&] {
             // The replacement has the same length and leaves the signature file alone, so the
             // signed bytes no longer match.
             WriteBytes(json, std::string(goodJson).replace(goodJson.find("Base/"), 5, "Evil/"));
         }},
        {"no signature", [&] { fs::remove(sig); }},
        {"its id is other",
         [&] {
             // The changed catalog is signed again with the right key, so its signature holds and
             // the id check alone can refuse it.
             std::string error;
             auto other = ContentCatalog::Parse(goodJson, error);
             other->id = "other";
             WriteBytes(json, other->ToJson());
             WriteBytes(sig, *Ed25519::Sign(dh::test::TestKey().privatePem, other->ToJson()));
         }},
    };
    for (const auto& c : cases) {
        // Restores files, key and log, since the previous case's damage would otherwise carry over
        // and hide the reason under test.
        WriteBytes(json, goodJson);
        WriteBytes(sig, goodSig);
        store.SetPublicKey(dh::test::TestKey().publicHex);
        log.Clear();
        c.spoil();
        auto loaded = store.Load(Package());
        EXPECT_FALSE(loaded.Ok()) << c.why;
        // The returned error is the same for all cases; the log tells them apart.
        EXPECT_EQ(loaded.Error(), "no usable catalog: main");
        EXPECT_TRUE(store.Catalogs().empty()) << c.why;
        EXPECT_EQ(store.Hash("main"), "") << c.why;
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, "Content: catalog main refused (" +
                                              (Package() / "Android/catalog_main").string() +
                                              ".json): " + c.why))
            << c.why;
    }
}

TEST_F(CatalogStoreTest, TamperedCachedCopyIsRemovedAndThePackageCopyUsed) {
    ASSERT_TRUE(store.Load(Package()).Ok());
    ASSERT_TRUE(Update(store, "main").Ok());
    std::string cached = ReadBytes(CachedCatalog());
    // Changes the cached JSON but not its signature, so the copy fails the check on the next load.
    WriteBytes(CachedCatalog(), cached.replace(cached.find("Data/"), 5, "Evil/"));
    // Load still succeeds, because a refused cached copy falls back to the package.
    ASSERT_TRUE(store.Load(Package()).Ok());
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "Content: catalog main refused (" +
                                                   (TempDir() / "cache/catalogs/main").string()),
              1u);
    // Both cached files must go, the signature along with the catalog it belongs to.
    EXPECT_FALSE(fs::exists(CachedCatalog()));
    EXPECT_FALSE(fs::exists(TempDir() / "cache/catalogs/main.sig"));
    // "data" is missing from the package catalog, so not finding it shows which copy is held.
    EXPECT_TRUE(store.Catalogs()[0].Locate("data").empty());
}

TEST_F(CatalogStoreTest, MissingSettingsFailLoadClearly) {
    fs::remove(Package() / CatalogStore::kSettingsFile);
    auto loaded = store.Load(Package());
    EXPECT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Error(), "content settings: cannot read " +
                                  (Package() / CatalogStore::kSettingsFile).string());
}

TEST_F(CatalogStoreTest, IsOutdatedComparesTheServerHashWithTheHeldOne) {
    ASSERT_TRUE(store.Load(Package()).Ok());
    auto before = IsOutdated();
    ASSERT_TRUE(before.Ok()) << before.Error();
    // The packed server catalog differs from the package one, so the store starts out of date;
    // after the update both hashes agree.
    EXPECT_TRUE(before.Value());
    ASSERT_TRUE(Update(store, "main").Ok());
    auto after = IsOutdated();
    ASSERT_TRUE(after.Ok()) << after.Error();
    EXPECT_FALSE(after.Value());

    // A hash that cannot be read must give an error, not an answer of "up to date".
    fs::remove(Server() / "Android/catalog_main.hash");
    auto unreachable = IsOutdated();
    EXPECT_FALSE(unreachable.Ok());
    EXPECT_EQ(unreachable.Error(),
              (Server() / "Android/catalog_main.hash").string() + ": cannot read the file");
}

TEST_F(CatalogStoreTest, RefusedServerCatalogLeavesTheHeldOneAndCachesNothing) {
    ASSERT_TRUE(store.Load(Package()).Ok());
    const std::string packageHash = store.Hash("main");
    std::string json = ReadBytes(Server() / "Android/catalog_main.json");
    // The server's signature file stays as it was, so the changed JSON fails its check.
    WriteBytes(Server() / "Android/catalog_main.json",
               json.replace(json.find("Data/"), 5, "Evil/"));

    auto refused = Update(store, "main");
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error(), "signature check failed");
    EXPECT_EQ(log.CountPrefix(LogLevel::Error, "Content: catalog main from "), 1u);
    EXPECT_FALSE(fs::exists(CachedCatalog()));
    // A refused update must leave the store as it was: the same hash, and still no "data".
    EXPECT_EQ(store.Hash("main"), packageHash);
    EXPECT_TRUE(store.Catalogs()[0].Locate("data").empty());

    auto unknown = Update(store, "nothing");
    EXPECT_FALSE(unknown.Ok());
    EXPECT_EQ(unknown.Error(), "not an updatable catalog");
}

TEST_F(CatalogStoreTest, BundlesForGivesEachBundleOnceDependenciesFirst) {
    ASSERT_TRUE(store.Load(Package()).Ok());
    ASSERT_TRUE(Update(store, "main").Ok());
    std::vector<std::string> names;
    for (const auto& b : store.BundlesFor({"data", "Data/hello.txt", "Base/info.txt"}))
        names.push_back(b.name);
    // Three keys give two bundles, so shared ones are listed once. base.bundle leads although
    // "Base/info.txt" is the last key: order follows dependencies, not the keys.
    EXPECT_EQ(names, (std::vector<std::string>{"base.bundle", "data.bundle"}));
    EXPECT_EQ(store.BundleDigests().size(), 2u);
    // An unknown key adds nothing and raises no error.
    EXPECT_TRUE(store.BundlesFor({"no such key"}).empty());
}

}  // namespace
