// The packer: layout, determinism and refusals.
#include <gtest/gtest.h>

#include "engine/content/ContentBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/Ed25519.h"
#include "engine/content/Sha256.h"
#include "engine/content/tests/ContentTestSource.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;
using dh::test::ReadBytes;
namespace fs = std::filesystem;

namespace {

// Maps each file's path below `root`, with forward slashes, to its bytes, so comparing two maps
// compares names and contents at once. The map keeps the paths sorted, which the exact file list
// further down relies on. Folders get no entry, so an empty one goes unnoticed.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[fs::relative(e.path(), root).generic_string()] = ReadBytes(e.path());
    return out;
}

}  // namespace

TEST(ContentPackerTest, WritesServerAndPackageTreesDeterministically) {
    dh::test::TempFolder tmp;
    dh::test::WriteContentSource(tmp.Path() / "src");
    auto first = dh::test::PackTestContent(tmp.Path() / "src", tmp.Path() / "out1");
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.bundles, 2);
    // The second run writes to another folder, so an output path or a time stamp in any file would
    // break the comparison below. The .sig files can be equal too: both runs sign with the one
    // TestKey, and Ed25519 gives the same signature for the same key and text.
    ASSERT_TRUE(dh::test::PackTestContent(tmp.Path() / "src", tmp.Path() / "out2").ok);
    auto tree = Tree(tmp.Path() / "out1");
    EXPECT_EQ(tree, Tree(tmp.Path() / "out2"));

    for (const char* f :
         {"ServerData/Android/VersionInfo.json", "ServerData/Android/catalog_main.json",
          "ServerData/Android/catalog_main.hash", "ServerData/Android/catalog_main.sig",
          "ServerData/Android/data.bundle", "ServerData/Android/base.bundle",
          "Package/content_settings.json", "Package/Android/catalog_main.json",
          "Package/Android/base.bundle", "Package/Android/buildInBundleData.json"})
        EXPECT_TRUE(tree.contains(f)) << f;
    // data.bundle is not marked "builtIn" in the manifest, so it belongs to the server tree alone.
    EXPECT_FALSE(tree.contains("Package/Android/data.bundle"));
    EXPECT_EQ(tree["Package/Android/buildInBundleData.json"],
              "{\n  \"BuildInBundleNames\": [\n    \"base.bundle\"\n  ]\n}");

    // The reference stays valid while later lookups with [] may add entries, because std::map does
    // not move its elements.
    const std::string& json = tree["ServerData/Android/catalog_main.json"];
    // The .hash file is the bare hex digest of the catalog text; even a trailing newline would
    // fail here.
    EXPECT_EQ(tree["ServerData/Android/catalog_main.hash"], Sha256Hex(json));
    EXPECT_TRUE(Ed25519::Verify(dh::test::TestKey().publicHex, json,
                                tree["ServerData/Android/catalog_main.sig"]));
    std::string error;
    auto full = ContentCatalog::Parse(json, error);
    ASSERT_TRUE(full) << error;
    // The URL is the remote base, the platform folder and the bundle name joined together. The
    // placeholder is kept as written, to be filled in when the URL is used.
    EXPECT_EQ(full->FindBundle("data.bundle")->url, "{ContentKeyInfo.appCDN}Android/data.bundle");
    EXPECT_EQ(full->FindBundle("data.bundle")->sha256,
              Sha256Hex(tree["ServerData/Android/data.bundle"]));
    EXPECT_EQ(full->Locate("data")[0]->type, "AssetBundle");
    // The package has a catalog of its own, cut down to built-in content: the key of data.bundle
    // is gone, while the asset in base.bundle can still be located.
    auto builtIn = ContentCatalog::Parse(tree["Package/Android/catalog_main.json"], error);
    ASSERT_TRUE(builtIn);
    EXPECT_TRUE(builtIn->Locate("data").empty());
    EXPECT_EQ(builtIn->Locate("Base/info.txt").size(), 1u);
}

TEST(ContentPackerTest, EncryptsMarkedAssets) {
    dh::test::TempFolder tmp;
    // This manifest gives no platform, yet the output is read from the Android folder below, so
    // that is the default.
    dh::test::WriteBytes(tmp.Path() / "src/pack.json",
                         R"({"bundles":[{"name":"lua.bundle","key":"lua",
        "assets":[{"src":"lua","address":"L/{path}.bytes","encrypt":true}]}]})");
    // "src" names a folder, and {path} becomes each file's path inside it: Common/Main.lua gets
    // the address L/Common/Main.lua.bytes.
    dh::test::WriteBytes(tmp.Path() / "src/lua/Common/Main.lua", "print(1)");
    // The encrypt function just puts "enc:" before the text, which makes it visible whether the
    // packer called it for the marked asset. The file names are left empty, as this manifest needs
    // none.
    PackOptions options{
        tmp.Path() / "src",
        tmp.Path() / "out",
        dh::test::TestKey().privatePem,
        [](std::string_view s) { return std::optional<std::string>("enc:" + std::string(s)); },
        {}};
    auto result = PackContent(options);
    ASSERT_TRUE(result.ok) << result.error;
    std::string error;
    auto bundle = ContentBundle::Open(
        "lua.bundle", ReadBytes(tmp.Path() / "out/ServerData/Android/lua.bundle"), error);
    ASSERT_TRUE(bundle) << error;
    // Read hands back the bytes as packed, so undoing the encryption is left to the caller.
    EXPECT_EQ(bundle->Read("L/Common/Main.lua.bytes", error), "enc:print(1)");
}

TEST(ContentPackerTest, RefusesBadManifests) {
    struct Case {
        std::string manifest;
        std::string errorPart;
    };
    // Both ways out of the source folder are covered, a relative path with ".." and an absolute
    // one. The last case names f.txt, which the loop creates, so the missing address is what is
    // left to refuse.
    const std::vector<Case> cases = {
        {"[]", "not a JSON object"},
        {R"({"bundles":[{"name":"../x","assets":[]}]})", "unsafe bundle name"},
        {R"({"bundles":[{"name":"x","assets":[{"src":"../etc","address":"a"}]}]})",
         "leaves the source folder"},
        {R"({"bundles":[{"name":"x","assets":[{"src":"/etc/passwd","address":"a"}]}]})",
         "leaves the source folder"},
        {R"({"bundles":[{"name":"x","assets":[{"src":"nothing","address":"a"}]}]})",
         "no such file"},
        {R"({"bundles":[{"name":"x","assets":[{"src":"f.txt"}]}]})", "missing \"address\""},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps one case's files from affecting the next.
        dh::test::TempFolder tmp;
        dh::test::WriteBytes(tmp.Path() / "src/pack.json", c.manifest);
        dh::test::WriteBytes(tmp.Path() / "src/f.txt", "x");
        auto result = dh::test::PackTestContent(tmp.Path() / "src", tmp.Path() / "out");
        EXPECT_FALSE(result.ok) << c.manifest;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos)
            << c.manifest << " -> " << result.error;
    }
}

TEST(ContentPackerTest, ClientFileNamesAreInputs) {
    dh::test::TempFolder tmp;
    const fs::path src = tmp.Path() / "src";
    // v.json and scene.json are names in the source; the names they are packed under come from
    // `names` below.
    dh::test::WriteBytes(src / "pack.json", R"({"versionInfo": "v.json", "firstScene": "scene.json",
        "bundles": [{"name": "b.bundle", "builtIn": true, "assets": [{"src": "f.txt", "address": "F"}]}]})");
    dh::test::WriteBytes(src / "f.txt", "x");
    dh::test::WriteBytes(src / "v.json", R"({"version": 1})");
    dh::test::WriteBytes(src / "scene.json", R"({"name": "Start"})");
    // The fields go by position: remote base, built-in list file, the key inside that list,
    // version file and first scene. A swapped pair would still compile, since they are all given
    // as strings.
    const PackNames names{"{Cdn}", "list.json", "Names", "version.json", "first.json"};
    auto packed = PackContent(
        PackOptions{src, tmp.Path() / "out", dh::test::TestKey().privatePem, {}, names});
    ASSERT_TRUE(packed.ok) << packed.error;

    auto tree = Tree(tmp.Path() / "out");
    EXPECT_EQ(tree["Package/Android/list.json"], "{\n  \"Names\": [\n    \"b.bundle\"\n  ]\n}");
    // The version file and the first scene are copied byte for byte, spacing included. The first
    // goes into the server's platform folder, the second to the top of the package.
    EXPECT_EQ(tree["ServerData/Android/version.json"], R"({"version": 1})");
    EXPECT_EQ(tree["Package/first.json"], R"({"name": "Start"})");
    // These are the names the other tests pack under; finding one here would mean that the packer
    // has it built in.
    for (const char* f : {"Package/Android/buildInBundleData.json",
                          "ServerData/Android/VersionInfo.json", "Package/FirstScene.json"})
        EXPECT_FALSE(tree.contains(f)) << f;
    std::string error;
    auto catalog = ContentCatalog::Parse(tree["ServerData/Android/catalog_main.json"], error);
    ASSERT_TRUE(catalog) << error;
    EXPECT_EQ(catalog->FindBundle("b.bundle")->url, "{Cdn}Android/b.bundle");
}

// A folder may link files kept elsewhere: each is packed under its link's name.
TEST(ContentPackerTest, ALinkedFileKeepsItsLinksAddress) {
    dh::test::TempFolder tmp;
    const fs::path src = tmp.Path() / "src";
    dh::test::WriteBytes(
        src / "pack.json",
        R"({"bundles": [{"name": "b.bundle", "assets": [{"src": "schema", "address": "S/{path}"}]}]})");
    dh::test::WriteBytes(tmp.Path() / "shared" / "common.proto", "syntax");
    // WriteBytes makes parent folders, but create_symlink does not, so the folder has to exist
    // first.
    fs::create_directories(src / "schema");
    // A relative link target is resolved from the link's own folder: from src/schema, ../../shared
    // leads to the shared folder beside src. The file thus lies outside the source folder, and is
    // still packed because the link lies inside it.
    fs::create_symlink("../../shared/common.proto", src / "schema" / "common.proto");
    auto packed =
        PackContent(PackOptions{src, tmp.Path() / "out", dh::test::TestKey().privatePem, {}, {}});
    ASSERT_TRUE(packed.ok) << packed.error;
    std::string error;
    auto catalog = ContentCatalog::Parse(
        ReadBytes(tmp.Path() / "out/ServerData/Android/catalog_main.json"), error);
    ASSERT_TRUE(catalog) << error;
    // {path} comes from the link's place in the folder; the path of its target would have given
    // another address.
    EXPECT_EQ(catalog->Locate("S/common.proto").size(), 1u);
}

TEST(ContentPackerTest, FilesWithoutANameAreLeftOutOrRefused) {
    struct Case {
        // Pasted right after the opening brace of the manifest, so text that is not empty must end
        // with a comma.
        std::string manifestExtra;
        PackNames names;
        std::string errorPart;  // empty: packs
    };
    // With no names set, packing works as long as the manifest asks for nothing that needs one.
    // Naming a version file or a first scene without an output name is refused, although v.json
    // exists. The last case sets a list name that would climb out of its folder.
    const std::vector<Case> cases = {
        {"", {}, ""},
        {R"("versionInfo": "v.json",)",
         {},
         "\"versionInfo\" is given but no file name is set for it"},
        {R"("firstScene": "v.json",)",
         {},
         "\"firstScene\" is given but no file name is set for it"},
        {"", PackNames{"", "../list.json", "", "", ""}, "unsafe pack file name \"../list.json\""},
    };
    for (const auto& c : cases) {
        dh::test::TempFolder tmp;
        const fs::path src = tmp.Path() / "src";
        dh::test::WriteBytes(
            src / "pack.json",
            "{" + c.manifestExtra +
                R"("bundles": [{"name": "b.bundle", "assets": [{"src": "v.json", "address": "V"}]}]})");
        dh::test::WriteBytes(src / "v.json", "{}");
        auto packed = PackContent(
            PackOptions{src, tmp.Path() / "out", dh::test::TestKey().privatePem, {}, c.names});
        if (c.errorPart.empty()) {
            ASSERT_TRUE(packed.ok) << packed.error;
            auto tree = Tree(tmp.Path() / "out");
            std::vector<std::string> files;
            for (const auto& [name, bytes] : tree) files.push_back(name);
            // The exact list shows what is left out: no built-in list, version file or first
            // scene. The package still gets its signed catalog although no bundle is built in.
            EXPECT_EQ(files,
                      (std::vector<std::string>{
                          "Package/Android/catalog_main.hash", "Package/Android/catalog_main.json",
                          "Package/Android/catalog_main.sig", "Package/content_settings.json",
                          "ServerData/Android/b.bundle", "ServerData/Android/catalog_main.hash",
                          "ServerData/Android/catalog_main.json",
                          "ServerData/Android/catalog_main.sig"}));
            std::string error;
            // With an empty remote base, the URL is just the platform folder and the bundle name.
            EXPECT_EQ(ContentCatalog::Parse(tree["ServerData/Android/catalog_main.json"], error)
                          ->FindBundle("b.bundle")
                          ->url,
                      "Android/b.bundle");
            continue;
        }
        EXPECT_FALSE(packed.ok) << c.manifestExtra;
        EXPECT_NE(packed.error.find(c.errorPart), std::string::npos) << packed.error;
        EXPECT_FALSE(fs::exists(tmp.Path() / "out")) << "refused before anything is written";
    }
}
