// Loads by address, the loader pool, the cache repair and the adapter for the table reader.
#include <gtest/gtest.h>

#include "content/AssetBundleManager.h"
#include "content/AssetBundleTableSource.h"
#include "content/UpdateManager.h"
#include "content/VersionManager.h"
#include "content/tests/ContentFixture.h"

using namespace dh;
using dh::engine::LogLevel;
namespace fs = std::filesystem;

namespace {

class AssetBundleManagerTest : public dh::test::ContentFixture {
  protected:
    // The version step runs first and the content system second, so each test starts with the
    // manifest read and bundles ready to load. A failed step ends the set-up there.
    void SetUp() override {
        ContentFixture::SetUp();
        ASSERT_TRUE(RunRoutine(VersionManager::Instance().Init()));
        ASSERT_TRUE(RunRoutine(AssetBundleManager::Instance()->InitializeAsync()));
    }

    // Starts a load and steps the engine until it is done. The loader is not disposed, so a test
    // can still inspect its asset and handle afterwards.
    BaseAssetAsyncLoader* Load(const std::string& path, std::string_view type, int platform = 0,
                               bool fix = false) {
        auto* loader = AssetBundleManager::Instance()->LoadAssetAsync(path, type, platform, fix);
        StepUntil([&] { return loader->IsDone(); });
        return loader;
    }
    // A missing asset or one that is not text gives "<null>", so a comparison fails with a
    // readable value instead of dereferencing null.
    std::string TextOf(BaseAssetAsyncLoader* loader) {
        auto text = std::dynamic_pointer_cast<engine::TextAsset>(loader->asset);
        return text ? text->Text() : "<null>";
    }
};

// The pool is a queue, not a stack: two loaders go in as b, a and must come out as b, a.
TEST_F(AssetBundleManagerTest, PoolHandsBackLoadersInTheOrderTheyWereDisposed) {
    auto* a = static_cast<AssetBundleAsyncLoader*>(
        AssetBundleManager::Instance()->LoadAssetAsync("Lua/x.bytes", "TextAsset", 0, false));
    auto* b = static_cast<AssetBundleAsyncLoader*>(
        AssetBundleManager::Instance()->LoadAssetAsync("Lua/x.bytes", "TextAsset", 0, false));
    ASSERT_NE(a, b);
    EXPECT_NE(a->Sequence, b->Sequence);
    // No frame has run since the two calls, so neither load can have completed yet.
    EXPECT_FALSE(a->IsDone());
    EXPECT_EQ(a->Progress(), 0.0f);
    StepUntil([&] { return a->IsDone() && b->IsDone(); });
    EXPECT_EQ(a->Progress(), 1.0f);
    // Taken before the disposals, so the later checks can tell reuse from creation.
    const int32_t created = AssetBundleAsyncLoader::CreatedCount();
    while (AssetBundleAsyncLoader::PoolCount() > 0)
        AssetBundleAsyncLoader::Get();  // drain older loaders
    // Disposing b first makes the expected order differ from both creation order and
    // last-in-first-out.
    b->Dispose();
    a->Dispose();
    EXPECT_EQ(AssetBundleAsyncLoader::Get(), b);
    EXPECT_EQ(AssetBundleAsyncLoader::Get(), a);
    EXPECT_EQ(AssetBundleAsyncLoader::CreatedCount(), created);
    // The pool is empty again here, so this call has to create a loader, and its Sequence is the
    // old creation count plus one.
    EXPECT_EQ(AssetBundleAsyncLoader::Get()->Sequence, created + 1);
}

TEST_F(AssetBundleManagerTest, DisposingTwiceOrBeforeCompletionIsGuarded) {
    while (AssetBundleAsyncLoader::PoolCount() > 0) AssetBundleAsyncLoader::Get();
    auto* early = static_cast<AssetBundleAsyncLoader*>(
        AssetBundleManager::Instance()->LoadAssetAsync("Lua/x.bytes", "TextAsset", 0, false));
    // The load is still running at this point. The first call returns the loader to the pool and
    // the second may only log a warning.
    early->Dispose();
    early->Dispose();
    // A count of two would mean that the same loader could be handed to two callers.
    EXPECT_EQ(AssetBundleAsyncLoader::PoolCount(), 1u);
    EXPECT_TRUE(log.Contains(
        LogLevel::Warning,
        "AssetBundleAsyncLoader " + std::to_string(early->Sequence) + " disposed twice"));
    StepFrames(5);  // the abandoned load completes without touching the pooled loader
    EXPECT_FALSE(early->IsDone());
    EXPECT_EQ(early->asset, nullptr);
}

TEST_F(AssetBundleManagerTest, LoadsByAddressWithPathFixAndTypeChoice) {
    // The packed content holds both addresses with different text, so the text shows which one was
    // used. Only platform 3 with the fix turned on reaches the long address; platform 0, or the
    // fix turned off, leaves the short one.
    EXPECT_EQ(TextOf(Load("Lua/x.bytes", "TextAsset", 3, true)), "fixed path");
    EXPECT_EQ(TextOf(Load("Lua/x.bytes", "TextAsset", 0, true)), "short path");
    EXPECT_EQ(TextOf(Load("Lua/x.bytes", "TextAsset", 3, false)), "short path");
    // The namespace is cut off before the type is chosen, so this counts as a plain TextAsset.
    EXPECT_EQ(TextOf(Load("/Config/Table.csv", "Some.Namespace.TextAsset")), "id,name\n1,one\n");
    // "Other.Sprite" takes the sprite load, which a text location cannot satisfy.
    EXPECT_EQ(Load("/Config/Table.csv", "Other.Sprite")->asset, nullptr);
    // Any other type name loads whatever the location holds.
    EXPECT_EQ(TextOf(Load("/Config/Table.csv", "Anything")), "id,name\n1,one\n");
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"a.b.Sprite", "Sprite"}, {"a::b::Material", "Material"}, {"TextAsset", "TextAsset"}})
        EXPECT_EQ(AssetBundleManager::SimpleTypeName(in), out);
}

// A failed load still completes, so waiting code is not stuck. The loader keeps its handle, and
// the reason is read from there.
TEST_F(AssetBundleManagerTest, MissingAddressCompletesWithNoAsset) {
    auto* loader = Load("No/Such/Thing", "TextAsset");
    EXPECT_TRUE(loader->IsDone());
    EXPECT_EQ(loader->asset, nullptr);
    ASSERT_TRUE(loader->handle);
    EXPECT_NE(loader->handle->Error().find("No Location found for Key=No/Such/Thing"),
              std::string::npos);
    AssetBundleManager::Instance()->ReleaseResourceByHandle(loader->handle);
    // The handle object outlives its release, which is why its validity can still be asked and a
    // second release can be tried.
    EXPECT_FALSE(loader->handle->IsValid());
    AssetBundleManager::Instance()->ReleaseResourceByHandle(loader->handle);  // twice: nothing
    loader->Dispose();
}

TEST_F(AssetBundleManagerTest, FixContentCacheRepairsADeletedCache) {
    const fs::path cache = TempDir() / "cache";
    ASSERT_TRUE(fs::exists(cache / "catalogs/main.json"));
    fs::remove_all(cache);
    // The set-up may already have fetched this bundle, so the test compares against a starting
    // count rather than a fixed number.
    const size_t luaRequests = peer->CountRequests("lua.bundle");
    ASSERT_TRUE(RunRoutine(AssetBundleManager::Instance()->FixContentCache()));
    EXPECT_TRUE(fs::exists(cache / "catalogs/main.json"));
    EXPECT_EQ(peer->CountRequests("lua.bundle"), luaRequests + 1);  // pre-downloaded again
    // The load shows that the rebuilt cache is usable, not merely that its files exist.
    EXPECT_EQ(TextOf(Load("Lua/x.bytes", "TextAsset")), "short path");
}

// A load still pending when the engine goes is freed with it (the sanitizer build checks for
// leaks): the completion callback does not keep its own operation alive.
TEST_F(AssetBundleManagerTest, ALoadPendingAtShutdownIsFreed) {
    AssetBundleManager::Instance()->LoadAssetAsync("Lua/x.bytes", "TextAsset", 0, false);
    RestartEngine();
    SUCCEED();
}

// Both loads run at the same time, so this also shows that a failing one does not disturb the
// other. The failure has to name its path.
TEST_F(AssetBundleManagerTest, TableSourceLoadsTextByAddress) {
    AssetBundleTableSource source;
    auto ok = source.LoadTextAsync("/Config/Table.csv");
    auto bad = source.LoadTextAsync("/Config/Missing.csv");
    StepUntil([&] { return ok->IsDone() && bad->IsDone(); });
    ASSERT_TRUE(ok->Succeeded()) << ok->Error();
    EXPECT_EQ(ok->Bytes(), "id,name\n1,one\n");
    EXPECT_FALSE(bad->Succeeded());
    EXPECT_NE(bad->Error().find("/Config/Missing.csv"), std::string::npos);
}

}  // namespace
