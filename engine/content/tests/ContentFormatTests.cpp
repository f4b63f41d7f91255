// Catalog parsing, bundles and signatures: the formats read from outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/Ed25519.h"
#include "engine/content/Sha256.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;

namespace {

// Sixty-four hex digits have the form of a SHA-256, which is all Parse can check, since it sees
// the catalog text and no bundle bytes.
const std::string kDigest(64, 'a');

// The same name goes into the bundle entry and the location, so the location refers to a listed
// bundle. `extra` is pasted straight after that entry and must bring its own leading comma. The
// name is pasted unescaped: the C++ literal "..\\\\x" is ..\\x in the JSON and ..\x once parsed.
std::string CatalogWith(const std::string& bundleName, const std::string& extra = "") {
    return R"({"catalogId":"main","bundles":[{"name":")" + bundleName +
           R"(","url":"u","size":3,"sha256":")" + kDigest + R"(","dependencies":[]})" + extra +
           R"(],"locations":[{"key":"k","type":"TextAsset","bundle":")" + bundleName +
           R"(","path":"p"}]})";
}

}  // namespace

TEST(ContentCatalogTest, ParsesAndRoundTrips) {
    std::string error;
    auto catalog = ContentCatalog::Parse(CatalogWith("a.bundle"), error);
    ASSERT_TRUE(catalog) << error;
    EXPECT_EQ(catalog->Locate("k").size(), 1u);
    EXPECT_EQ(catalog->Keys(), std::vector<std::string>{"k"});
    auto again = ContentCatalog::Parse(catalog->ToJson(), error);
    ASSERT_TRUE(again);
    // Writing has to be stable: reading ToJson's text and writing it again gives the same bytes.
    EXPECT_EQ(again->ToJson(), catalog->ToJson());
}

TEST(ContentCatalogTest, RefusesMalformedOrUnsafeCatalogs) {
    struct Case {
        std::string json;
        std::string errorPart;
    };
    // Leaving out "dependencies" is no error in itself: several cases do so and must fail on
    // something else. "b" and "z" are names the bundle list lacks, and the last case uses `extra`
    // to add a second "a".
    const std::vector<Case> cases = {
        {"not json", "not a JSON object"},
        {R"({"catalogId":"main","bundles":[]})", "missing \"bundles\" or \"locations\""},
        {CatalogWith("../escape.bundle"), "unsafe bundle name"},
        {CatalogWith("/abs.bundle"), "unsafe bundle name"},
        {CatalogWith("dir/x.bundle"), "unsafe bundle name"},
        {CatalogWith("..\\\\x"), "unsafe bundle name"},
        {CatalogWith(".hidden"), "unsafe bundle name"},
        {R"({"catalogId":"../c","bundles":[],"locations":[]})", "unsafe catalog id"},
        {R"({"catalogId":"m","bundles":[{"name":"a","url":"u","size":1,"sha256":"XYZ"}],"locations":[]})",
         "sha256"},
        {R"({"catalogId":"m","bundles":[{"name":"a","url":"u","size":-1,"sha256":")" + kDigest +
             R"("}],"locations":[]})",
         "size"},
        {R"({"catalogId":"m","bundles":[{"name":"a","url":"u","size":1,"sha256":")" + kDigest +
             R"(","dependencies":["b"]}],"locations":[]})",
         "unknown bundle \"b\""},
        {R"({"catalogId":"m","bundles":[],"locations":[{"key":"k","type":"TextAsset","bundle":"z","path":"p"}]})",
         "unknown bundle"},
        {R"({"catalogId":"m","bundles":[{"name":"a","url":"u","size":1,"sha256":")" + kDigest +
             R"("}],"locations":[{"key":"k","type":"TextAsset","bundle":"a"}]})",
         "missing path"},
        {CatalogWith("a", R"(,{"name":"a","url":"u","size":1,"sha256":")" + kDigest + R"("})"),
         "listed twice"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ContentCatalog::Parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(ContentCatalogTest, DependenciesComeFirstAndCyclesEnd) {
    std::string error;
    // The two bundles name each other and Parse accepts that, so WithDependencies has to cope with
    // a cycle.
    auto catalog = ContentCatalog::Parse(
        R"({"catalogId":"m","bundles":[
            {"name":"a","url":"u","size":1,"sha256":")" +
            kDigest + R"(","dependencies":["b"]},
            {"name":"b","url":"u","size":1,"sha256":")" +
            kDigest + R"(","dependencies":["a"]}],"locations":[]})",
        error);
    ASSERT_TRUE(catalog) << error;
    auto chain = catalog->WithDependencies("a");
    // Although b names a in turn, each is given once, and the bundle asked for comes last.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0]->name, "b");
    EXPECT_EQ(chain[1]->name, "a");
}

TEST(ContentBundleTest, WritesDeterministicallyAndReadsBack) {
    std::string error;
    ContentBundleWriter writer;
    writer.Add("b/two.txt", "two");
    // Added after b/two.txt but listed first below: names come back sorted, not in the order of
    // adding.
    writer.Add("a/one.txt", std::string(10000, 'x'));
    auto first = writer.Finish(error);
    // Finish can be called again on the same writer because it keeps the added assets; equal bytes
    // also mean an equal digest for unchanged content.
    auto second = writer.Finish(error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(*first, *second);
    auto bundle = ContentBundle::Open("t.bundle", *first, error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->AssetNames(), (std::vector<std::string>{"a/one.txt", "b/two.txt"}));
    EXPECT_EQ(bundle->Read("b/two.txt", error), "two");
    EXPECT_FALSE(bundle->Read("missing", error));
    EXPECT_NE(error.find("no asset \"missing\""), std::string::npos);
}

TEST(ContentBundleTest, RefusesTruncatedAndGarbageBytes) {
    std::string error;
    ContentBundleWriter writer;
    writer.Add("x", "payload");
    auto bytes = *writer.Finish(error);
    // Half of a real bundle starts out right and breaks off, the plain word has no bundle
    // structure, and the empty string leaves nothing to read.
    for (const std::string& bad :
         {bytes.substr(0, bytes.size() / 2), std::string("garbage"), std::string()}) {
        // Without this, the name left by an earlier round's message could satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(ContentBundle::Open("bad.bundle", bad, error));
        EXPECT_NE(error.find("bad.bundle"), std::string::npos) << error;
    }
}

TEST(Ed25519Test, VerifiesOnlyTheSignedBytesWithTheRightKey) {
    auto key = Ed25519::Generate();
    auto other = Ed25519::Generate();
    ASSERT_TRUE(key && other);
    auto signature = Ed25519::Sign(key->privatePem, "catalog text");
    ASSERT_TRUE(signature);
    EXPECT_EQ(Ed25519::PublicKeyOf(key->privatePem), key->publicHex);
    EXPECT_TRUE(Ed25519::Verify(key->publicHex, "catalog text", *signature));
    EXPECT_FALSE(Ed25519::Verify(key->publicHex, "catalog text!", *signature));
    EXPECT_FALSE(Ed25519::Verify(other->publicHex, "catalog text", *signature));
    // "zz" is not hex and "00" is a single byte where an Ed25519 signature has 64: malformed input
    // counts as not verified.
    EXPECT_FALSE(Ed25519::Verify("zz", "catalog text", *signature));
    EXPECT_FALSE(Ed25519::Verify(key->publicHex, "catalog text", "00"));
}

TEST(Ed25519Test, KeyFileIsCreatedPrivateOnceAndReusedOrRefused) {
    dh::test::TempFolder dir;
    // A new temporary folder has no "keys" in it, so LoadOrCreate must make the parent folder as
    // well.
    const auto path = dir.Path() / "keys" / "signing.pem";
    std::string error;
    auto created = Ed25519::LoadOrCreate(path, error);
    ASSERT_TRUE(created) << error;
    const auto perms = std::filesystem::status(path).permissions();
    // The mask drops the set-id and sticky bits and keeps the nine rwx bits, which must be exactly
    // 0600.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto loaded = Ed25519::LoadOrCreate(path, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->publicHex, created->publicHex);
    // One entry in the folder means that creating the key left no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadOrCreate reads it.
    std::ofstream(path, std::ios::trunc) << "not a key";
    // A file that is present but holds no key is an error; it does not count as absent.
    EXPECT_FALSE(Ed25519::LoadOrCreate(path, error));
    EXPECT_EQ(error, "not an Ed25519 private key: " + path.string());
}

TEST(Sha256Test, KnownDigestAndHex) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The length is given because a C string would end at the leading zero byte.
    EXPECT_EQ(FromHex("00ff"), std::string("\x00\xff", 2));
    EXPECT_FALSE(FromHex("0g"));
}
