// The loader on packed content read from the file system: typed loads by address, bundle
// resources, shared bundles, holds and release.
#include <gtest/gtest.h>

#include "engine/content/ContentLoader.h"
#include "engine/content/tests/ContentTestSource.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;
using dh::test::ReadBytes;
using dh::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Each test gets its own source, packed and signed, and a store already updated from the server
// tree.
class ContentLoaderTest : public dh::test::EngineFixture {
  protected:
    // The order matters: packing comes first, then the placeholder and the public key are set,
    // because Load and Update work on files signed with that key and on URLs that start with that
    // placeholder.
    void SetUp() override {
        dh::test::WriteContentSource(TempDir() / "src");
        auto packed = dh::test::PackTestContent(TempDir() / "src", TempDir() / "out");
        ASSERT_TRUE(packed.ok) << packed.error;
        // Every bundle URL names a file of the server tree: read in place, never downloaded.
        urls.SetPlaceholder("ContentKeyInfo.appCDN", [this] { return Server().string() + "/"; });
        store.SetPublicKey(dh::test::TestKey().publicHex);
        ASSERT_TRUE(store.Load(TempDir() / "out/Package").Ok());
        // Update is a routine, so frames must be pumped for it; an empty `updated` means it did
        // not end in time.
        auto updated = dh::test::RunToEnd(Engine(), store.Update("main"));
        ASSERT_TRUE(updated && updated->Ok());
    }

    fs::path Server() const { return TempDir() / "out/ServerData"; }

    template <class Op>
    std::shared_ptr<Op> Done(std::shared_ptr<Op> op) {
        // ASSERT cannot be used in a function that returns a value, so a timeout is recorded as a
        // failure and the unfinished operation is still returned.
        EXPECT_TRUE(dh::test::PumpUntil(Engine(), [&] { return op->IsDone(); }));
        return op;
    }
    // Folds the outcome into one string, so a test can compare texts and errors alike. An empty
    // result or another asset type makes the cast null and takes the "failed: " branch.
    std::string LoadText(const std::string& key, const std::string& type = "TextAsset") {
        auto op = Done(loader.LoadAssetAsync(key, type));
        auto* text = dynamic_cast<TextAsset*>(op->Result().get());
        return op->Status() == OperationStatus::Succeeded && text ? text->Text()
                                                                  : "failed: " + op->Error();
    }

    // Declared first because the store and the loader are built with it. Members are destroyed in
    // reverse, so the loader goes before the store, cache and resolver it was given.
    ContentUrlResolver urls;
    CatalogStore store{[this] { return TempDir() / "cache"; }, urls};
    BundleCache cache{[this] { return TempDir() / "cache"; }};
    ContentLoader loader{store, cache, urls};
};

TEST_F(ContentLoaderTest, LoadCompletesOnALaterFrameWithTheTypedAsset) {
    auto op = loader.LoadAssetAsync("Data/hello.txt", "TextAsset");
    // No frame has been stepped since the call, so a caller can still attach to the operation
    // before it completes.
    EXPECT_FALSE(op->IsDone());
    Done(op);
    ASSERT_EQ(op->Status(), OperationStatus::Succeeded) << op->Error();
    EXPECT_EQ(dynamic_cast<TextAsset&>(*op->Result()).Text(), "hello");
}

TEST_F(ContentLoaderTest, TypeDecidesWhichLocationsMatch) {
    struct Case {
        std::string key, type, expected;
    };
    // Asking for Object also matches a TextAsset, while Texture2D does not. "data" does exist, but
    // as the key of a bundle, so a TextAsset request finds nothing.
    const std::vector<Case> cases = {
        {"Base/info.txt", "Object", "base info"},
        {"Base/info.txt", "TextAsset", "base info"},
        {"Base/info.txt", "Texture2D",
         "failed: No Location found for Key=Base/info.txt, Type=Texture2D"},
        {"data", "TextAsset", "failed: No Location found for Key=data, Type=TextAsset"},
        {"Nothing", "Object", "failed: No Location found for Key=Nothing, Type=Object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadText(c.key, c.type), c.expected) << c.key << " as " << c.type;
}

TEST_F(ContentLoaderTest, BundleResourcesAreFoundByTheirKeyOnly) {
    auto bundles = Done(loader.LoadBundleResourcesAsync("data"));
    ASSERT_EQ(bundles->Status(), OperationStatus::Succeeded) << bundles->Error();
    // data.bundle depends on base.bundle, yet the result lists just the bundle that was asked for.
    ASSERT_EQ(bundles->Result().size(), 1u);
    EXPECT_EQ(bundles->Result()[0]->Name(), "data.bundle");
    auto asset = Done(loader.LoadBundleResourcesAsync("Base/info.txt"));
    EXPECT_EQ(asset->Status(), OperationStatus::Failed);
    EXPECT_EQ(asset->Error(), "No Location found for Key=Base/info.txt, Type=AssetBundle");
}

TEST_F(ContentLoaderTest, LoadedBundleIsSharedAndUnloadedWhenItsLastHolderIsReleased) {
    auto first = Done(loader.LoadBundleResourcesAsync("data"));
    auto second = Done(loader.LoadBundleResourcesAsync("data"));
    auto asset = Done(loader.LoadAssetAsync("Data/hello.txt", "TextAsset"));
    ASSERT_EQ(second->Status(), OperationStatus::Succeeded) << second->Error();
    ASSERT_EQ(asset->Status(), OperationStatus::Succeeded) << asset->Error();
    std::weak_ptr<AssetBundle> data = first->Result()[0];
    EXPECT_EQ(second->Result()[0], data.lock());

    loader.Release(first);
    loader.Release(second);
    // Three operations hold the bundle. If this call counted again, it would take away the asset's
    // hold and the check that `data` has not expired would fail.
    loader.Release(second);  // a second release does nothing
    loader.Release(nullptr);
    EXPECT_FALSE(first->IsValid());
    EXPECT_TRUE(first->Result().empty());
    EXPECT_FALSE(data.expired());  // the asset's load still holds its bundle
    loader.Release(asset);
    // The bundle goes during Release itself, with no frame stepped and with the three operation
    // objects still alive in this test.
    EXPECT_TRUE(data.expired());
}

TEST_F(ContentLoaderTest, DependencyThatFailsItsCheckFailsTheLoad) {
    const fs::path base = Server() / "Android/base.bundle";
    std::string bytes = ReadBytes(base);
    // XOR with a nonzero value is sure to change the byte but keeps the size, so the digest has to
    // catch it. The asset asked for lies in data.bundle; the damage is in base.bundle, which that
    // one depends on.
    bytes[bytes.size() / 2] ^= 0x55;
    WriteBytes(base, bytes);
    EXPECT_EQ(LoadText("Data/hello.txt"),
              "failed: bundle base.bundle: size or SHA-256 mismatch (" + base.string() + ")");
}

}  // namespace
